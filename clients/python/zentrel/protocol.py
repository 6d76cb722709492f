"""The words of the 'stat' protocol, as the viewer and the tools have them
in protocol/StatProtocol.h (a test holds these copies to that header): the
viewer's signature, the message code, the fields that steer a window and
the field that gives the samples' times."""

from .wireformat import four_cc

SIGNATURE = "application/x-vnd.tolvek-zentrel"
STAT = four_cc("stat")
ID = "id"
PULSE_RATE = "pulse_rate"
WINDOW_POSITION = "window_position"
SAMPLE_TIME = "sample_time"
