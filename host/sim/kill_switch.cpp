// KillSwitchBackend: counts the successful writes and kills the process after the armed one.
#include "host/sim/kill_switch.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <utility>

namespace sim {

KillSwitchBackend::KillSwitchBackend(std::unique_ptr<engine::StoreBackend> inner, long* remaining)
    : inner_(std::move(inner)), remaining_(remaining) {}

bool KillSwitchBackend::save(const std::map<std::string, int>& values, std::string& error) {
  bool ok = inner_->save(values, error);
  if (ok && *remaining_ > 0 && --*remaining_ == 0) {
    // Dumps already printed stay readable by whoever drives the sim.
    std::cout.flush();
    std::fflush(stdout);
    std::raise(SIGKILL);
  }
  return ok;
}

}  // namespace sim
