// The device's gating records as the old interface's gating parameter hands
// them to a view: the value record that get_gatingvalue and set_gatingvalue
// read and fill, and the attribute record of get_gatingattr. The device
// lays them out so; the views copy them in and out with memcpy.
#pragma once

#include <stdint.h>

/* The device's gating value record: flags, trigger mode, then interval,
 * delay and width in seconds. */
struct gatingvalue {
	int32_t flags;
	int32_t mode;
	int32_t zero;
	int32_t pad;
	double interval, delay, width;
};

/* The device's gating attribute record (it hands this smaller record
 * through the grabber's type): flags, mode, capability, then the delay's
 * and the width's minimum, maximum and step. */
struct gatingattr {
	int32_t flags;
	int32_t mode;
	int32_t capability;
	int32_t pad;
	double delay[3];
	double width[3];
};
