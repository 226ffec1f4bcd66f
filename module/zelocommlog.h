// Communication log hook: every text command sent to a camera over a serial
// line and every answer, as records in the front library's API call log.
#pragma once

class I_ZELOLOG;

// Most data bytes one record holds.
#define ZELOCOMMLOG_MAXDATA 467

// Accepts the sink when its version word without bit 0x10 is 0x100.
int zelocommlog_setup(I_ZELOLOG *sink, int option);
// 1 with the kept sink and option when a sink is kept with an option not 0.
int get_zelocommlog_param(I_ZELOLOG *&sink, int &option);
// A send record (logging on: option bit 0x1000); answers its index, 0 when
// nothing was logged.
int zelocommlog_send(int port, const char *text);
// A receive record answering the send record `index`.
void zelocommlog_recv(int port, const char *data, int length, int index);
