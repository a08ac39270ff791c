// The subcommands of velmora3d-sim. Each gets the arguments after its own name, prints
// its JSON to standard output and returns the exit status; a bad argument throws
// UsageError (sim_options.h), which main turns into a one-line message and status 2.
#pragma once

int RunChoose(int argc, char** argv);
int RunCloth(int argc, char** argv);
int RunCull(int argc, char** argv);
int RunFlicker(int argc, char** argv);
int RunGlow(int argc, char** argv);
int RunParticles(int argc, char** argv);
int RunTracks(int argc, char** argv);
