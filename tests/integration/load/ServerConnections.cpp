/*
 * Finds which connections the local test server still holds and what each one asked for.
 * OpenServerConnections reads the system's TCP table, keeps entries on the server's local port
 * that are established or in close-wait, and returns their remote ports. RequestsByClientPort
 * fetches the server's /_log with libcurl and maps each logged client port to its request target,
 * so callers pair the two lists by client port.
 */
#include "tests/integration/load/ServerConnections.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

#include "tests/support/TcpConnections.h"

namespace load_test {
namespace {

// Returning the full size*count tells libcurl the chunk was taken; any other count ends the
// transfer with an error.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

std::string Fetch(const std::string& url) {
  std::string body;
  CURL* curl = curl_easy_init();
  if (!curl) return body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A failed or timed-out fetch leaves an empty body, which gives an empty map.
  if (curl_easy_perform(curl) != CURLE_OK) body.clear();
  curl_easy_cleanup(curl);
  return body;
}

}  // namespace

std::vector<int> OpenServerConnections(int port) {
  std::vector<int> clients;
  for (const auto& connection : test_support::TcpConnections()) {
    if (connection.localPort == port && (connection.state == test_support::kTcpEstablished ||
                                         connection.state == test_support::kTcpCloseWait))
      clients.push_back(connection.remotePort);
  }
  return clients;
}

std::map<int, std::string> RequestsByClientPort(const std::string& base) {
  std::map<int, std::string> requests;
  std::istringstream lines(Fetch(base + "/_log"));
  for (std::string line; std::getline(lines, line);) {
    const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    if (entry.contains("client_port"))
      requests[entry["client_port"].toInt()] = entry["target"].toString().toStdString();
  }
  return requests;
}

}  // namespace load_test
