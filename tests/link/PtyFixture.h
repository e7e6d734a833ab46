#pragma once
// Pseudo-terminals standing in for serial devices, and an owner and message
// box that record what the port hands them.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/MessageBox.h"
#include "common/TaskQueue.h"
#include "link/ComPort.h"

namespace tarnwell::test {

// The test keeps the controller side; the port opens the device side by path.
struct Pty {
    int controller = -1;
    int device = -1;  // the test's own descriptor of the device side
    std::string path;

    Pty() {
        char name[256] = {};
        if (openpty(&controller, &device, name, nullptr, nullptr) == 0) path = name;
        fcntl(controller, F_SETFD, FD_CLOEXEC);
        fcntl(device, F_SETFD, FD_CLOEXEC);
    }
    ~Pty() {
        CloseController();
        if (device >= 0) close(device);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    void CloseController() {
        if (controller >= 0) close(controller);
        controller = -1;
    }

    void Write(const std::string& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(controller, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    // Reads until `count` bytes came or nothing arrived for 5 s.
    std::string Read(size_t count) const {
        std::string out;
        while (out.size() < count) {
            pollfd p{controller, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) break;
            char buffer[4096];
            const ssize_t n = read(controller, buffer, std::min(sizeof buffer, count - out.size()));
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
};

class RecordingMessages final : public IMessageBox {
public:
    MsgAnswer Show(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons) override {
        texts.push_back(text);
        captions.push_back(caption);
        icons.push_back(icon);
        return MsgAnswer::Ok;
    }
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::vector<MsgIcon> icons;
};

class RecordingOwner : public IPortOwner {
public:
    void OnPortBytes(int port, const uint8_t* bytes, size_t count) override {
        ports.push_back(port);
        received.append(reinterpret_cast<const char*>(bytes), count);
        ++calls;
    }
    std::vector<int> ports;
    std::string received;
    int calls = 0;
};

inline int ThreadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir)) {
            if (e->d_name[0] != '.') ++count;
        }
        closedir(dir);
    }
    return count;
}

// Waits (up to 5 s) for an exited thread to leave the process's task list.
inline int ThreadCountSettled(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int count = ThreadCount();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        usleep(1000);
        count = ThreadCount();
    }
    return count;
}

}  // namespace tarnwell::test
