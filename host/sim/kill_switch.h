// KillSwitchBackend: the settings file's backend with a switch that ends the process at once, as
// a kill would, right after a chosen write has reached the disk (the sim's kill-after-writes
// command). Lets a test stop the game at every boundary between two writes and relaunch.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/store/settings_store.h"

namespace sim {

class KillSwitchBackend : public engine::StoreBackend {
 public:
  // remaining: the writes still to happen before the kill, 0 when disarmed. It belongs to the
  // caller, so the count goes on when the store is opened again (a restart).
  KillSwitchBackend(std::unique_ptr<engine::StoreBackend> inner, long* remaining);
  Fetch fetch(std::string& text, std::string& why) override { return inner_->fetch(text, why); }
  bool setAside(const std::string& text, std::string& where, std::string& error) override {
    return inner_->setAside(text, where, error);
  }
  // Writes through the inner backend; after the last counted successful write the process
  // kills itself (SIGKILL): nothing after that write runs, nothing more is printed.
  [[nodiscard]] bool save(const std::map<std::string, int>& values, std::string& error) override;
  std::string describe() const override { return inner_->describe(); }

 private:
  std::unique_ptr<engine::StoreBackend> inner_;
  long* remaining_;
};

}  // namespace sim
