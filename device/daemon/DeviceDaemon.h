#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One driver instance for every program: serves the private control code over a Unix socket.
// Each connection is one program, with its own view of user memory and event handles.
namespace plektra::daemon
{
class DeviceDaemon
{
public:
    explicit DeviceDaemon (std::string socketPath);
    ~DeviceDaemon();

    bool start();   // [message] false when the socket cannot be made
    void stop();    // [message] closes every connection
    const std::string& path() const { return socketPath; }

    // $PLEKTRA_DEVICE_SOCKET, else "plekdrv.sock" in the runtime folder.
    static std::string defaultPath();

private:
    void acceptLoop();
    void serve (int fd);

    std::string socketPath;
    int listenFd = -1;
    int stopFd = -1;   // eventfd that ends the accept loop
    std::atomic<bool> running { false };
    std::thread acceptor;
    std::mutex lock;
    std::vector<int> connections;
    std::vector<std::thread> servers;
};
} // namespace plektra::daemon
