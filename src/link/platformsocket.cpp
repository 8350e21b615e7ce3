// The platform sockets behind the TCP link's seam.
// Layer: link (plain C++, no Qt).
#include "link/socketdevice.h"

namespace kelmore::link {
namespace {

// Backs the SocketDevice seam with three platform objects. socket_ carries the link's connection,
// probe_ is a separate socket for startProbe, awaitProbe and endProbe, and echo_ sends and waits
// for the echo. Because probe_ is separate, a probe never opens or closes the link's own
// connection.
class PlatformSocketDevice final : public SocketDevice {
 public:
  // The name lookup is moved in and kept. Every resolve() call hands it to platform::resolveHost.
  explicit PlatformSocketDevice(platform::NameLookup lookup) : lookup_(std::move(lookup)) {}

  std::optional<std::uint32_t> resolve(std::string_view host) override {
    return platform::resolveHost(host, lookup_);
  }
  platform::PortError startConnect(std::uint32_t address, std::uint16_t port) override {
    return socket_.start(address, port);
  }
  platform::PortError awaitConnect(std::chrono::milliseconds wait) override { return socket_.await(wait); }
  void close() override { socket_.close(); }
  // isOpen() reports socket_.connected(), so it follows the connection's state rather than just
  // whether a socket exists.
  bool isOpen() const override { return socket_.connected(); }
  platform::IoResult write(std::span<const std::uint8_t> bytes,
                           std::chrono::milliseconds stallLimit) override {
    return socket_.write(bytes, stallLimit);
  }
  platform::IoResult read(std::span<std::uint8_t> into, std::chrono::milliseconds timeout) override {
    return socket_.read(into, timeout);
  }
  platform::PortError discardInput() override { return socket_.discardInput(); }
  platform::PortError drain(std::chrono::milliseconds limit,
                            const platform::TcpSocket::Between& between) override {
    return socket_.drain(limit, between);
  }
  platform::PortError startProbe(std::uint32_t address, std::uint16_t port) override {
    return probe_.start(address, port);
  }
  platform::PortError awaitProbe(std::chrono::milliseconds wait) override { return probe_.await(wait); }
  void endProbe() override { probe_.close(); }
  // Sending the echo and waiting for it are separate calls, so the caller picks how long awaitEcho
  // waits.
  platform::EchoResult sendEcho(std::uint32_t address) override { return echo_.send(address); }
  platform::EchoResult awaitEcho(std::chrono::milliseconds wait) override { return echo_.await(wait); }

 private:
  platform::NameLookup lookup_;
  platform::TcpSocket socket_;
  platform::TcpSocket probe_;
  platform::IcmpEcho echo_;
};

}  // namespace

// Each call gets its own sockets and echo object, sharing only a copy of the given lookup.
std::unique_ptr<SocketDevice> makePlatformSocketDevice(platform::NameLookup lookup) {
  return std::make_unique<PlatformSocketDevice>(std::move(lookup));
}

}  // namespace kelmore::link
