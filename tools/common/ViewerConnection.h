// One connection to the viewer for a client that outlives viewers: it is
// made when a viewer runs, dropped when a send fails (the viewer has gone or
// took nothing for five seconds), and made again by the next Connect.
#ifndef ZENTREL_TOOLS_VIEWER_CONNECTION_H
#define ZENTREL_TOOLS_VIEWER_CONNECTION_H

#include <SupportDefs.h>

#include <memory>
#include <string>

class BMessage;
class BMessenger;

namespace tools {

class ViewerConnection {
public:
    static constexpr bigtime_t kSendTimeout = 5000000;

    explicit ViewerConnection(std::string signature);
    // Writes out what the messenger accepted.
    ~ViewerConnection();
    ViewerConnection(const ViewerConnection&) = delete;
    ViewerConnection& operator=(const ViewerConnection&) = delete;

    // True when a viewer takes messages now (connecting if need be).
    bool Connect();
    bool Connected() const { return fMessenger != nullptr; }
    // False, and disconnected, when the message could not be sent.
    bool Send(BMessage* message);
    // Writes out what was sent and forgets the connection.
    void Close();

private:
    std::string fSignature;
    std::unique_ptr<BMessenger> fMessenger;
};

} // namespace tools

#endif
