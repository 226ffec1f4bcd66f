/*
 * Readout of the K1946-80 family, modelled line slot by line slot.
 *
 * A frame is a fixed sequence of slots (frame start, vertical shifts, lines
 * dumped outside the read region, lines read out), each a number of ticks of
 * 0.1 us. From it come the frame time, the exposure the "AET" frame count and
 * "SHT" slot count give, the exposure range and step, and the conversions
 * between an exposure and vertical lines or the "AET"/"SHT" pair. Each
 * function builds the sequence from the camera state, evaluates it and
 * drops it; nothing is allocated.
 */
#pragma once

#include <stdint.h>

class TAVO_COMMAND;

/* Slot kinds. */
enum : int64_t
{
	READOUTSLOT_END = 0,
	READOUTSLOT_SHIFT = 5,
	READOUTSLOT_FRAMESTART = 0x10006,
	READOUTSLOT_DUMP = 0x20001,
	READOUTSLOT_IMAGE = 0x30001,
};

struct readoutslot
{
	int64_t kind;
	int64_t count;
	int64_t divy; // y offset divisor
	int64_t divh; // height divisor
};

/* One readout sequence. */
class readouttiming
{
public:
	readouttiming();
	virtual ~readouttiming();

	readouttiming(const readouttiming &) = delete;
	readouttiming &operator=(const readouttiming &) = delete;

	virtual const readoutslot *get_readout_timeinfo() const;
	/* Slots counted from the end of the frame that an exposure covers. */
	virtual bool exposure_to_sht(double exposure, int64_t &slots) const;

	/* Builds the sequence of the current region (step 1 of every evaluation). */
	void fill(const TAVO_COMMAND &cmd);

	int64_t slot_repeat(const readoutslot &s) const;
	int64_t slot_clocks(const readoutslot &s) const;
	int64_t total_slots() const;
	int64_t total_ticks() const;
	int64_t last_clocks() const;
	/* Seconds of the last k slots of the frame. */
	double tail(int64_t k) const;
	/* The kind of storage slot `index`, counted from the start of the storage. */
	int64_t storage_kind(int64_t index) const;

	enum
	{
		STORAGE_SLOTS = 511,
	};

	double tick;
	int64_t clocks_dump;
	int64_t clocks_image;
	int64_t clocks_shift;
	int64_t clocks_framestart;
	int32_t region[5]; // x, y, width, height, binning
	readoutslot *slots;
	readoutslot storage[STORAGE_SLOTS];

private:
	void add(int64_t kind);
	int m_used;
};

/* The family's 7-line rule on top of the plain slot count. */
class readouttiming_K1946_80 : public readouttiming
{
public:
	bool exposure_to_sht(double exposure, int64_t &slots) const override;
	/* Moves a slot count off multiples of 7 that fall on vertical shifts. */
	void sevenline_rule(int64_t &slots) const;
};

double k1946_80_time_fastreadoutline();
double k1946_80_time_readoutline(const TAVO_COMMAND &cmd);
double k1946_80_exposure_step(const TAVO_COMMAND &cmd);
double k1946_80_exposure_step_outofview();
double k1946_80_getframetime(const TAVO_COMMAND &cmd);
double k1946_80_get_defaultexposuretime(const TAVO_COMMAND &cmd);
double k1946_80_getexposure(const TAVO_COMMAND &cmd);
bool k1946_80_getexposure_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step);
bool k1946_80_vline_to_exposure(const TAVO_COMMAND &cmd, int64_t vlines, double &exposure);
bool k1946_80_exposure_to_vline(const TAVO_COMMAND &cmd, double exposure, int64_t &vlines);
void k1946_80_exposure_to_aetsht(const TAVO_COMMAND &cmd, double exposure, int32_t &aet, int32_t &sht);

/* The "SAR" region as the sequence can hold it: inside the 656 x 494 sensor, binning at least 1. */
void k1946_80_region(const TAVO_COMMAND &cmd, int32_t region[5]);
