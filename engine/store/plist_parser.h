// The XML property-list parser behind Dictionary (private to the engine).
#pragma once

#include <string>

#include "engine/store/value.h"

namespace engine {

// Parses the root dictionary of an XML property list into out. false when the text is
// malformed: out is then empty and *error (when given) says what and where.
bool parsePlistXml(const std::string& xml, ValueMap& out, std::string* error);

}  // namespace engine
