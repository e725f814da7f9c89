/*
 * Sends the geometry kit's messages to the program's log: once the function at the end has run,
 * the kit's default messenger holds a single printer, which maps each message's gravity to a log
 * level.
 */
#include <nkgeo/kit/message.h>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Message_PrinterOStream.hxx>
#include <TCollection_AsciiString.hxx>
#include <spdlog/spdlog.h>

#include <mutex>

namespace nkgeo::kit {
namespace {

class LogPrinter : public Message_Printer {
protected:
    void send(const TCollection_AsciiString& text, const Message_Gravity gravity) const override
    {
        switch (gravity) {
        // The kit's information is its transfer statistics and the like:
        // below the program's default level, which shows debug lines.
        case Message_Trace:
        case Message_Info:
            spdlog::trace("Geometry kit: {}", text.ToCString());
            break;
        case Message_Warning:
            spdlog::warn("Geometry kit: {}", text.ToCString());
            break;
        // Message_Alarm and Message_Fail end here, as would a gravity that has no case above.
        default:
            spdlog::error("Geometry kit: {}", text.ToCString());
            break;
        }
    }
};

} // namespace

void routeMessagesToLog()
{
    static std::once_flag once;
    // Threads that call at the same time wait until the printer is in place, and later calls leave
    // the printer list alone.
    std::call_once(once, [] {
        const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
        messenger->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
        messenger->ChangePrinters().Clear();
        messenger->AddPrinter(new LogPrinter);
    });
}

} // namespace nkgeo::kit
