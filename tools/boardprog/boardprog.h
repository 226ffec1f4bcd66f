// boardprog, the FireBird firmware update tool: the listed boards and the
// operations of its dialogue on standard input and output.
#pragma once

#include <stdint.h>

#include <vector>

struct boardInformation {
	int32_t index;
	char model[64];
	char design[64];
	char fwrev[32];
	char librev[32];
	// 0 update required, -1 not required, 1 reboot required.
	int32_t reqUpdate;
};

// The listed boards in listing order; a row number is a position here.
extern std::vector<boardInformation> boardInfo;

int interpretate_options(int argc, char *argv[]);
void show_help(int mode);
int get_boardinfo(int mode);
void show_boardinfo();
