/* The Avahi client, its entry group and the TXT keys. */
#include "dns_sd.h"

#include <net/if.h>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include "escl_documents.h"
#include "failure.h"

namespace serve {

namespace {

// Publishes the scanner as a DNS-SD service and keeps it published as the daemon's state changes.
// start creates the event loop and the client, and from then on the library drives the work
// through these two callbacks, whose context is the announcer. A running client leads to publish,
// which fills and commits the entry group; a name collision picks another name and publishes
// again. The announcement kept by start is shared by all these steps, and stop ends the loop
// before freeing what it uses.
void onClient(AvahiClient* client, AvahiClientState state, void* context) {
    static_cast<DnsSdAnnouncer*>(context)->clientChanged(client, state);
}

void onGroup(AvahiEntryGroup* group, AvahiEntryGroupState state, void* context) {
    static_cast<DnsSdAnnouncer*>(context)->groupChanged(group, state);
}

std::string scheme(const Announcement& a) { return a.tls ? "https" : "http"; }

}   // namespace

std::vector<std::pair<std::string, std::string>> txtRecordOf(const Announcement& a, const std::string& host) {
    const std::string base = scheme(a) + "://" + host + ":" + std::to_string(a.port);
    return {
        {"txtvers", "1"},
        {"vers", EsclVersion},
        {"rs", "eSCL"},
        {"ty", "KD " + a.model},
        {"pdl", "application/pdf,image/jpeg,image/png"},
        {"cs", "binary,grayscale,color"},
        {"is", a.feeder ? "platen,adf" : "platen"},
        {"duplex", "F"},
        {"uuid", a.uuid},
        {"adminurl", base + "/"},
        {"representation", base + "/kdscan/icon.png"},
        {"note", ""},
    };
}

bool DnsSdAnnouncer::start(const Announcement& announcement, std::string& why) {
    // A copy of its own, because a name collision rewrites the name in it later.
    announcement_ = announcement;
    poll_ = avahi_threaded_poll_new();
    if (!poll_) return host::fail(why, "cannot start the DNS-SD event loop");
    int error = 0;
    avahi_threaded_poll_lock(poll_);
    // Without a daemon this fails at once, which is what the server needs to say so.
    client_ =
        avahi_client_new(avahi_threaded_poll_get(poll_), static_cast<AvahiClientFlags>(0), onClient, this, &error);
    avahi_threaded_poll_unlock(poll_);
    if (!client_) {
        why = std::string("no Avahi daemon to announce through (") + avahi_strerror(error) + ")";
        stop();
        return false;
    }
    if (avahi_threaded_poll_start(poll_) < 0) {
        why = "cannot start the DNS-SD event loop";
        stop();
        return false;
    }
    return true;
}

void DnsSdAnnouncer::stop() {
    // The loop's thread must end first, or a callback could still run on a client being freed. The
    // poll goes last because the client is attached to it. Clearing the pointers lets the
    // destructor call this again after an explicit stop.
    if (poll_) avahi_threaded_poll_stop(poll_);
    if (client_) avahi_client_free(client_);   // frees the entry group, which withdraws the service
    if (poll_) avahi_threaded_poll_free(poll_);
    poll_ = nullptr;
    client_ = nullptr;
    group_ = nullptr;
}

void DnsSdAnnouncer::clientChanged(AvahiClient* client, int state) {
    switch (state) {
    // The client comes from the callback and not from client_, as the library can call back before
    // avahi_client_new has returned and client_ is set.
    case AVAHI_CLIENT_S_RUNNING: publish(client); break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The daemon's host name is not settled in these states, so the records are withdrawn; the
        // next running state publishes them again.
        if (group_) avahi_entry_group_reset(group_);
        break;
    case AVAHI_CLIENT_FAILURE:
        if (!reportedLoss_)
            fprintf(log_, "kdscan serve: DNS-SD: %s; the scanner is no longer announced\n",
                    avahi_strerror(avahi_client_errno(client)));
        reportedLoss_ = true;
        break;
    default: break;
    }
}

void DnsSdAnnouncer::groupChanged(AvahiEntryGroup* group, int state) {
    if (state == AVAHI_ENTRY_GROUP_ESTABLISHED) {
        fprintf(log_, "kdscan serve: announced as \"%s\" (%s)\n", announcement_.name.c_str(),
                announcement_.tls ? "_uscans._tcp" : "_uscan._tcp");
    } else if (state == AVAHI_ENTRY_GROUP_COLLISION) {
        char* alternative = avahi_alternative_service_name(announcement_.name.c_str());
        fprintf(log_, "kdscan serve: the name \"%s\" is taken; announcing as \"%s\"\n", announcement_.name.c_str(),
                alternative);
        // Copied before the library's string is freed, and stored before publish reads it. If
        // "KD-7310 #2" is taken as well, the next round starts from that name and moves on to
        // "KD-7310 #3".
        announcement_.name = alternative;
        avahi_free(alternative);
        publish(avahi_entry_group_get_client(group));
    } else if (state == AVAHI_ENTRY_GROUP_FAILURE) {
        fprintf(log_, "kdscan serve: DNS-SD: %s; the scanner is not announced\n",
                avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group))));
    }
    fflush(log_);
}

void DnsSdAnnouncer::publish(AvahiClient* client) {
    if (!group_) group_ = avahi_entry_group_new(client, onGroup, this);
    if (!group_) return;
    // The group is reused between calls and may still hold the service under its former name;
    // emptying it lets the service be added and committed afresh.
    avahi_entry_group_reset(group_);
    const char* host = avahi_client_get_host_name_fqdn(client);
    AvahiStringList* txt = nullptr;
    for (const auto& [key, value] : txtRecordOf(announcement_, host ? host : "localhost"))
        txt = avahi_string_list_add_pair(txt, key.c_str(), value.c_str());
    // Loopback takes precedence over a named interface; with neither, the index stays unspecified
    // and the service goes out on all interfaces.
    const std::string interface = announcement_.loopbackOnly ? "lo" : announcement_.interface;
    const AvahiIfIndex where =
        interface.empty() ? AVAHI_IF_UNSPEC : static_cast<AvahiIfIndex>(if_nametoindex(interface.c_str()));
    // Clients take the address of the family they heard the record on: only the families served.
    const AvahiProtocol family = announcement_.family == Announcement::Family::V4   ? AVAHI_PROTO_INET
                                 : announcement_.family == Announcement::Family::V6 ? AVAHI_PROTO_INET6
                                                                                    : AVAHI_PROTO_UNSPEC;
    int result = avahi_entry_group_add_service_strlst(
        group_, where, family, static_cast<AvahiPublishFlags>(0), announcement_.name.c_str(),
        announcement_.tls ? "_uscans._tcp" : "_uscan._tcp", nullptr, nullptr, announcement_.port, txt);
    // The library does not keep the list, so it is freed here once, whatever the result.
    avahi_string_list_free(txt);
    // A clash with a service already registered on this host is returned here directly, so it is
    // passed to the same renaming path as one reported by callback. That path calls publish again,
    // hence the return before the commit.
    if (result == AVAHI_ERR_COLLISION) {
        groupChanged(group_, AVAHI_ENTRY_GROUP_COLLISION);
        return;
    }
    // A failed add carries its own error code, while for a failed commit the text comes from the
    // client's last error.
    if (result < 0 || avahi_entry_group_commit(group_) < 0)
        fprintf(log_, "kdscan serve: DNS-SD: %s; the scanner is not announced\n",
                avahi_strerror(result < 0 ? result : avahi_client_errno(client)));
    fflush(log_);
}

}   // namespace serve
