/*
 * Compares exactly and with case: "id" is reserved, "ID" and "id2" are not.
 */
#include "ReservedFields.h"

bool IsReservedField(std::string_view name)
{
    return name == "id" || name == "pulse_rate" || name == "window_position";
}
