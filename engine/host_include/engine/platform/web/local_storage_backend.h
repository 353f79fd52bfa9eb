// LocalStorageBackend: keeps the settings store in the browser's local storage, one item holding
// the same checksummed text as the settings file, so damaged data is recognised the same way. A
// damaged item is copied aside under another key (and logged) before the store starts empty.
#pragma once

#include <map>
#include <string>

#include "engine/store/settings_store.h"

namespace engine {

class LocalStorageBackend : public StoreBackend {
 public:
  // key: the local storage item that holds the store.
  explicit LocalStorageBackend(std::string key);

  [[nodiscard]] bool save(const std::map<std::string, int>& values, std::string& error) override;
  std::string describe() const override { return "localStorage[" + key_ + "]"; }
  const std::string& key() const { return key_; }

  // Reads an item as it is now. Returns false when the item is absent or storage is unavailable.
  static bool readItem(const std::string& key, std::string& out);

  Fetch fetch(std::string& text, std::string& why) override;
  bool setAside(const std::string& text, std::string& where, std::string& error) override;

 private:
  std::string key_;
};

}  // namespace engine
