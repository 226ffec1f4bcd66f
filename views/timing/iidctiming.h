/*
 * Timing formulas of the IIDC camera views, computed from the views' own
 * property values (no command set): the K12852-22B tables at a 5 MHz and a
 * 312.5 kHz clock, the LUVARI x2 tables chosen by four mode keys at 22 MHz,
 * and the closed formulas of the TAVO Kelto 2.8 sensor at 74.25 MHz.
 * Results are seconds; 0 means not available (an unknown mode, a table
 * whose values we do not have, or arguments that give no time).
 */
#pragma once

#include <stdint.h>

struct timingtable;

/* K12852-22B. */
double get_framereadouttime_k12852_22b(const timingtable *table, int clock, int voffset, int vsize, int h);
double get_defaultexposuretime_k12852_22b(int speed, int binning, int unused, int h, int voffset, int vsize);
double get_invalidexposureperiod_k12852_22b(int speed, int binning);

/* One mode of the LUVARI x2 group: four keys and the mode's table; a null table ends a list. */
struct luvarix2_vmode
{
	int32_t key1; // amplifier: 1 electron-multiplying, 0 normal (ASL 'N')
	int32_t key2; // scan speed 1 to 3
	int32_t key3; // binning
	int32_t key4; // 1 corner ("cr") readout
	const timingtable *table;
};

extern const luvarix2_vmode k1369_23b_vmode[];
extern const luvarix2_vmode k1369_24b_vmode[];
extern const luvarix2_vmode k1369_55b_vmode[];

/* The mode list of a sensor height key and model text. */
const luvarix2_vmode *luvarix2_vmodetable(int heightkey, const char *model);
/* The model text read as a pattern ('*' the rest, '?' any, '#' a digit) against "K1369-55B". */
bool luvarix2_is55b(const char *model);

/* The 22 MHz sum of a LUVARI x2 table for the region (voffset, vsize), start s and sensor height. */
double get_framereadouttime(const timingtable *table, int voffset, int vsize, int s, int height);
double get_frameinterval_luvarix2(int heightkey, int key1, int key2, int key3, int key4, int s, int unused, int voffset,
	int vsize, const char *model);
double get_defaultexposuretime_luvarix2(int heightkey, int key1, int key2, int key3, int key4, int s, int unused,
	int voffset, int vsize, const char *model);
double get_framereadouttime_luvarix2(int heightkey, int key1, int key2, int key3, int key4, int s, int unused,
	int voffset, int vsize, const char *model);
double get_invalidexposureperiod_luvarix2(int heightkey, int key1, int key2, int key3, int key4, const char *model);

/* TAVO Kelto 2.8: type is the data type (1 8 bits, 2 16 bits, 4 12 bits); flag selects the short line. */
int get_hclock(int type, int flag);
double get_sensorreadouttime_tavokelto28(int type, int hpos, int hsize, int vpos, int lines, int flag);
double get_defaultexposuretime_tavokelto28(int type, int hpos, int hsize, int vpos, int lines, int flag);
double get_transfertime_tavokelto28(int type, int binning, int hpos, int width, int vpos, int lines, int wide, int flag);
double get_triggerblanking_tavokelto28(int type, int flag);
