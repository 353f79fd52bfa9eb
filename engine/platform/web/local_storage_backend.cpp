// LocalStorageBackend: the settings text in one local storage item. Local storage may be missing
// or refuse writes (private windows, a full quota, storage switched off); every such case is a log
// line and a safe result, never an error the player sees.
#include "engine/platform/web/local_storage_backend.h"

#include <emscripten.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/store/settings_text.h"

namespace {

// Length in UTF-8 bytes of the item, -1 when it is absent, -2 when storage is unavailable.
// clang-format off
EM_JS(int, picname_storage_length, (const char* key), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    return v === null ? -1 : lengthBytesUTF8(v);
  } catch (e) { return -2; }
});
// clang-format on

// Copies the item into buf (size bytes incl. the terminating zero); 0 when it cannot.
// clang-format off
EM_JS(int, picname_storage_copy, (const char* key, char* buf, int size), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    if (v === null) return 0;
    stringToUTF8(v, buf, size);
    return 1;
  } catch (e) { return 0; }
});
// clang-format on

// 1 when stored; 0 when the browser refused (the reason goes to the console).
// clang-format off
EM_JS(int, picname_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) { console.warn('picname: local storage refused a write: ' + e); return 0; }
});

// Copies the item under from to to exactly as it is stored (every UTF-16 unit: NULs, lone
// surrogates, anything that is no UTF-8 text); 1 when stored, 0 when from is absent or refused.
EM_JS(int, picname_storage_copy_item, (const char* from, const char* to), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(from));
    if (v === null) return 0;
    window.localStorage.setItem(UTF8ToString(to), v);
    return 1;
  } catch (e) { console.warn('picname: local storage refused a write: ' + e); return 0; }
});

EM_JS(int, picname_storage_has, (const char* key), {
  try { return window.localStorage.getItem(UTF8ToString(key)) === null ? 0 : 1; }
  catch (e) { return 0; }
});

EM_JS(void, picname_storage_remove, (const char* key), {
  try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});

EM_JS(double, picname_now_ms, (), { return Date.now(); });
// clang-format on

}  // namespace

namespace engine {

LocalStorageBackend::LocalStorageBackend(std::string key) : key_(std::move(key)) {}

bool LocalStorageBackend::readItem(const std::string& key, std::string& out) {
  out.clear();
  int length = picname_storage_length(key.c_str());
  if (length < 0) return false;
  std::vector<char> buf(static_cast<size_t>(length) + 1, '\0');
  if (!picname_storage_copy(key.c_str(), buf.data(), static_cast<int>(buf.size()))) return false;
  out.assign(buf.data(), static_cast<size_t>(length));
  return true;
}

StoreBackend::Fetch LocalStorageBackend::fetch(std::string& text, std::string& why) {
  int length = picname_storage_length(key_.c_str());
  if (length == -1) return Fetch::Absent;  // first run: nothing stored yet
  if (length == -2) {
    logWarning("settings: local storage is unavailable; %s starts with no keys and keeps nothing",
               describe().c_str());
    return Fetch::Absent;
  }
  if (readItem(key_, text)) return Fetch::Text;
  why = "unreadable";
  return Fetch::Unreadable;
}

bool LocalStorageBackend::setAside(const std::string& text, std::string& where,
                                   std::string& error) {
  std::string base = key_ + ".damaged-" + std::to_string(static_cast<long long>(picname_now_ms()));
  std::string aside = base;
  for (int n = 1; picname_storage_has(aside.c_str()); ++n) aside = base + "-" + std::to_string(n);
  where = "localStorage[" + aside + "]";
  // The item itself is copied, not the text read from it: that text went through UTF-8 and ends
  // at its first NUL for the C side. Only an item gone meanwhile leaves the text to keep.
  if (!picname_storage_copy_item(key_.c_str(), aside.c_str()) &&
      (picname_storage_has(key_.c_str()) || !picname_storage_set(aside.c_str(), text.c_str()))) {
    error = "the browser refused the copy";
    return false;
  }
  picname_storage_remove(key_.c_str());
  return true;
}

bool LocalStorageBackend::save(const std::map<std::string, int>& values, std::string& error) {
  const std::string text = SettingsText::serialize(values);
  if (!picname_storage_set(key_.c_str(), text.c_str())) {
    error = "could not write " + describe() + " (the browser refused the write)";
    return false;
  }
  return true;
}

}  // namespace engine
