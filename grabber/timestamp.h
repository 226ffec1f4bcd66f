// Time stamps of the most recent frames in a ring indexed by a running frame
// number. The source depends on the camera path: host time, a (seconds,
// microseconds) pair, a microsecond counter, or a free-running 64-bit counter
// in nanoseconds or clock ticks converted against a base time taken at
// capture start.
#pragma once

#include <stdint.h>

class timestamp
{
public:
	enum : unsigned {
		TYPE_HOST = 1,
		TYPE_PAIR = 2,
		TYPE_USEC = 3,
		TYPE_NSEC = 4,
		TYPE_CLOCK = 5,
	};

	timestamp();
	~timestamp();

	timestamp(const timestamp &) = delete;
	timestamp &operator=(const timestamp &) = delete;

	static int get_stamp_datasize(unsigned type);

	int alloc(unsigned type, int count);
	void free();
	void set_base_stamp();
	int set_stamp();
	int set_stamp(unsigned sec, int usec);
	int set_stamp_from_usec_counter(unsigned usec);
	int set_timestamp_grabiidc(unsigned usec);
	int set_timestamp_grabphnx(uint64_t counter, double *wrap = nullptr);
	int set_timestamp_gigevision(uint64_t counter, double *wrap = nullptr);
	int set_stamp_bundled(int n);
	// The host time given (taken earlier by the caller) into the next n
	// slots, whatever the type, as set_stamp_bundled stores the clock.
	int set_stamp_hosttime(unsigned sec, unsigned usec, int n);
	int get_stamp(int frame, unsigned &sec, int &usec) const;

	void set_stamptype(unsigned type);
	unsigned get_stamptype() const;
	void set_stamp_timing(unsigned timing);
	unsigned get_stamp_timing() const;
	void set_stamp_clkfreq(int64_t freq);
	int64_t get_stamp_clcfreq() const;

	// Base time and newest frame number; for callers that check the ring.
	void set_base_time(uint32_t sec, uint32_t usec);
	int get_last_frame() const;

private:
	struct state;
	state *m_state;
};
