/*
 * The factory fixture: for every creation entry, the class it makes, the
 * table in each slot it fills and the constants it stores, as the model
 * descriptions give them. Slots not named are null, constants not named 0.
 */
#pragma once

#include "timinginfo.h"

/* A per-speed matrix filled by rule: slots group.<speed><binning> hold the table the pattern names. */
struct matrix_rule
{
	const char *group;   // "normal", "external", "synchronous"
	const char *speeds;  // speed letters present, e.g. "SMH"
	const char *pattern; // printf pattern taking the speed letter and the binning
};

struct factory_case
{
	const char *name;      // after new_timinginfo_, with the arguments
	timinginfo *(*make)();
	const char *classname;
	const char *slots;     // "A=table B,C=table": slot labels and table names
	const char *numbers;   // "x=1 y=1,2,3 z=1/30": one value, or elements [0], [1], ...
	matrix_rule matrix[3];
};

/* Ends with an empty row. */
extern const factory_case factory_cases[];
