/*
 * Draws a random UUID with libuuid and returns its lower-case text form.
 */
#include "devserver/Uuid.h"

#include <uuid/uuid.h>

namespace brimo::devserver {

std::string Uuid::random() {
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return text;
}

}  // namespace brimo::devserver
