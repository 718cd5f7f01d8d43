/*
 * Reads the kernel's IPv4 TCP table and returns each row's local port, remote port and state code,
 * all parsed from hexadecimal fields.
 */
#include "tests/support/TcpConnections.h"

#include <fstream>
#include <sstream>
#include <string>

namespace test_support {
namespace {

// "0100007F:1F90" -> 0x1F90
int PortOf(const std::string& address) {
  const auto colon = address.find(':');
  // With no colon the port is -1.
  return colon == std::string::npos ? -1 : std::stoi(address.substr(colon + 1), nullptr, 16);
}

}  // namespace

std::vector<TcpConnection> TcpConnections() {
  std::vector<TcpConnection> connections;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    // Rows with fewer than four fields are skipped.
    if (!(fields >> slot >> local >> remote >> state)) continue;
    connections.push_back({PortOf(local), PortOf(remote), std::stoi(state, nullptr, 16)});
  }
  return connections;
}

}  // namespace test_support
