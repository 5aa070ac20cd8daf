// The first physics world of a process must not write to stdout: the headless host speaks
// its protocol there. Its own executable, so that no earlier test has made a world already.

#include "director/Director.h"
#include "physics/Physics.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(PhysicsQuietStart, FirstWorldWritesNothingToStdout) {
    eng::Director::getInstance();
    testing::internal::CaptureStdout();
    std::printf("before ");
    eng::Scene* scene = eng::Scene::createWithPhysics();
    std::printf("after");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->getPhysicsWorld(), nullptr);
    EXPECT_EQ(out, "before after");
    eng::Director::destroyInstance();
}
