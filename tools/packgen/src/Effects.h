#pragma once

#include "Dsp.h"

namespace pralvio::packgen {

// The one-shot effects and the running-steps loop, each rendered into exactly `frames` mono frames
// (mastering, fades and levels are applied afterwards by synthesise()).

Audio makeWhistle(std::size_t frames);    // referee pea whistle, two-tone trill
Audio makeKick(std::size_t frames);       // boot on ball: leather slap and thump
Audio makeLanded(std::size_t frames);     // ball drops on grass, with a small rebound
Audio makeBlocked(std::size_t frames);    // ball thuds into an opponent, the crowd goes "ooh"
Audio makeStadium(std::size_t frames);    // crowd cheer with claps and whistles
Audio makeDefeat(std::size_t frames);     // four falling "wah" notes
Audio makeClick(std::size_t frames);      // short button tock
Audio makeBonus(std::size_t frames);      // bright bell arpeggio
Audio makeSpawn(std::size_t frames);      // rising sparkle sweep when a bonus is caught
Audio makeShutter(std::size_t frames);    // camera shutter and flash whine
Audio makePressRoom(std::size_t frames);  // press-room murmur of many voices
Audio makeGoal(std::size_t frames);       // ball in the net and a crowd roar, stored fast (see below)
Audio makeFanfare(std::size_t frames);    // brass victory fanfare
Audio makeRunLoop(std::size_t frames);    // eight running steps on grass, loops seamlessly
Audio makeConfetti(std::size_t frames);   // party popper bang and paper flutter

// The penalty game plays the goal sound at this pitch (speed), so the file holds it 1 / 0.3 times faster
// and higher: what the player hears is the sound at its natural pitch and length.
constexpr float kGoalPlaybackPitch = 0.3f;

// Length of the running-steps loop: eight steps of runStepFrames.
constexpr std::size_t kRunStepFrames = 14994;  // 0.34 s between footfalls, a jogging sprint
constexpr std::size_t kRunLoopFrames = 8 * kRunStepFrames;

}  // namespace pralvio::packgen
