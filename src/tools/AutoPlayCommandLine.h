#pragma once
// The command line's `--autoplay N|all`: plays shipped levels headless and prints a line (or
// a table) of results.
#include <filesystem>
#include <string>
#include <vector>

namespace AutoPlay {

// The command line's `--autoplay N|all`. Returns -1 when args hold no --autoplay, else the
// exit code: 0 when every level played was cleared, 1 when one was not, 2 for a bad
// argument. Without dataDirGiven each level runs in a fresh temporary data folder.
// inWindow (no --headless): the levels play in a window at real speed, each ending on its
// panel for a few seconds; args may then hold the window's options (--size, --fullscreen).
int RunCommandLine(const std::vector<std::string>& args, bool dataDirGiven, bool inWindow = false);

// An automated run without --data-dir keeps everything in one scratch folder of its own,
// TMPDIR/vexol-autoplay-PID (each level in a fresh folder inside), so the player's saved
// data is never opened. BeginScratch sweeps the folders of runs whose process is gone, makes
// this run's and from then on turns SIGINT and SIGTERM into a stop after the current frame.
// EndScratch removes the folder; after a stop signal it then ends the process by it.
std::filesystem::path BeginScratch();
void EndScratch();

}  // namespace AutoPlay
