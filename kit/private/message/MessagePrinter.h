// The readable dump behind BMessage::PrintToStream().
#ifndef KIT_PRIVATE_MESSAGE_MESSAGE_PRINTER_H
#define KIT_PRIVATE_MESSAGE_MESSAGE_PRINTER_H

#include <cstdio>

class BMessage;

namespace kit {

class MessagePrinter {
public:
    // Prints the message's code and every value, nested messages indented by
    // `depth` more levels.
    static void Print(const BMessage& message, FILE* out, int depth);
};

} // namespace kit

#endif
