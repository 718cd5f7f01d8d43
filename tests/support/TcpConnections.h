// This machine's TCP connections as the kernel lists them (/proc/net/tcp, IPv4): how a test
// sees which connections a client opened or a server still holds.
#pragma once

#include <vector>

namespace test_support {

struct TcpConnection {
  int localPort = -1;
  int remotePort = -1;
  int state = 0;  // the kernel's code: kTcpEstablished, kTcpCloseWait, ...
};

inline constexpr int kTcpEstablished = 0x01;
inline constexpr int kTcpCloseWait = 0x08;

std::vector<TcpConnection> TcpConnections();

}  // namespace test_support
