// The network thread: connects, follows playlists met at the address, and feeds the stream's
// byte ring until the server ends or the stream dies.
#pragma once

#include <memory>
#include <string>

#include "engine/real/core/Stream.h"

namespace engine {

void RunNetwork(std::shared_ptr<Stream> stream);

// http://, https://, and the Windows Media mms:// and mmsh://.
bool IsStreamAddress(const std::string& url);

}  // namespace engine
