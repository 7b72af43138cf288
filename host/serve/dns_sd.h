/*
 * Announcing the scanner by DNS-SD through the Avahi daemon's client
 * library: _uscan._tcp (_uscans._tcp over TLS) with the TXT keys eSCL
 * clients read.  Without a running daemon the server serves anyway; the
 * announcer says why once.  A name taken on the network is replaced by
 * Avahi's alternative ("KD-7310 #2").
 */
#ifndef HOST_SERVE_DNS_SD_H
#define HOST_SERVE_DNS_SD_H

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct AvahiThreadedPoll;
struct AvahiClient;
struct AvahiEntryGroup;

namespace serve {

struct Announcement {
    std::string name;   // the instance name
    uint16_t port = 0;
    bool tls = false;
    bool loopbackOnly = true;   // the server listens on loopback: announce there only
    std::string interface;      // the one interface holding the listening address, "" for all
    enum class Family { Both, V4, V6 } family = Family::Both;   // the address families served
    std::string uuid;
    std::string model;
    bool feeder = false;
};

// The TXT record for a host name (as the daemon knows it, "host.local").
std::vector<std::pair<std::string, std::string>> txtRecordOf(const Announcement& announcement, const std::string& host);

class DnsSdAnnouncer {
public:
    explicit DnsSdAnnouncer(FILE* log) : log_(log) {}
    ~DnsSdAnnouncer() { stop(); }
    DnsSdAnnouncer(const DnsSdAnnouncer&) = delete;
    DnsSdAnnouncer& operator=(const DnsSdAnnouncer&) = delete;

    // False with the reason when there is no daemon to announce through.
    bool start(const Announcement& announcement, std::string& why);
    void stop();

    // Internal: the library's callbacks.
    void clientChanged(AvahiClient* client, int state);
    void groupChanged(AvahiEntryGroup* group, int state);

private:
    void publish(AvahiClient* client);

    FILE* log_;
    Announcement announcement_;
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
    bool reportedLoss_ = false;
};

}   // namespace serve

#endif
