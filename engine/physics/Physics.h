#pragma once
// Everything a game needs from the physics service: worlds, bodies, materials, contacts.

#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsWorld.h"
