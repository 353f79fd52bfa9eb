// The switch for the feedback the hosts that are ours add.
#include "game/app/host_feedback.h"

namespace game {

namespace {
bool g_hostFeedback = false;
}  // namespace

void setHostFeedback(bool on) { g_hostFeedback = on; }

bool isHostFeedback() { return g_hostFeedback; }

}  // namespace game
