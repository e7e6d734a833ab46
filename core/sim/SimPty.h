#pragma once
// The simulator's side of a pseudo-terminal: the station opens the slave
// path as if it were a serial device, the simulator writes to the master.

#include <string>

namespace tarnwell {

class CSimPty {
public:
    CSimPty() = default;
    ~CSimPty();
    CSimPty(const CSimPty&) = delete;
    CSimPty& operator=(const CSimPty&) = delete;

    // Creates the pair with the slave in raw mode at `baud` (CR and LF pass
    // untouched, nothing is echoed). The slave stays open here too, so that
    // writes do not fail before a reader has opened it and the terminal
    // keeps its settings between readers. On failure `error` says why.
    bool Open(int baud, std::string& error);

    int Master() const { return master_; }
    int Slave() const { return slave_; }
    const std::string& Path() const { return path_; }

    // Bytes written that no reader has taken yet.
    int Unread() const;
    // Throws unread bytes away, so a reader that comes later starts with fresh data.
    void DiscardUnread() const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Raw 8N1 without flow control at the nearest standard speed to `baud`;
// false (errno set) when `fd` is not a terminal or cannot be configured.
bool SetRawTerminal(int fd, int baud);

}  // namespace tarnwell
