// A simulated gen-2 line-scan camera at the end of a serial line: each
// command is a text ended by "\r" and gets one reply ended by "\r"; a refusal
// is the single byte NAK (0x15). It answers the inquiries of its model (CT,
// RR, NS, "?CAI <letter>" and "?VER" with their echo, RW, WF, MT, SR, QF,
// QH, BJ, FC and the per-block PS, PL, PY, PO with a block index, RG, QR,
// AQ), accepts any other command with values and remembers them, and runs
// a scripted SR sequence after DB or BA. It counts every text it hears.
//
// Correction data: DB leaves dark data and BA shading data in use, CL m,k
// puts memory m's data of kind k (1 dark, 2 shading) in use (none when the
// memory holds none), CS m,k stores what is in use into memory m, and QF
// reports the data in use for both readout directions (1 dark, 2 shading,
// 3 both) unless a test replaced its reply; FC reports what the memories
// hold. After an LG table SR reads 40 for a scripted number of reads.
//
// Faults a test can script, as on the gen-1 camera: silence, also k times
// for one mnemonic, NAK for the next k commands or k times for one mnemonic,
// an over-long or a replaced reply for one inquiry.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "serialcam.h"

namespace grabsimsettings {
class settings;
}

class vexor2cam : public serialcam
{
public:
	// Models: "K59952-321" (older firmware "2.10.00", newer with the
	// version "3.00.00"), "K59952-461B", "K49235-501", "K91374-01",
	// "K27160-30-50A", "K4369-JQ98803"; another text gives a camera
	// without reports.
	explicit vexor2cam(const std::string &model = "K59952-321", const std::string &version = "");

	std::string answer(const std::string &command) override;
	serialreply respond(const std::string &command) override;
	void set_baud(int) override {}
	void set_ccline(int, int) override {}
	void pulse() override {}

	// The reply to one inquiry text ("CT", "?CAI T", "PY1", "MT"): replaced
	// for good.
	void set_report(const std::string &query, const std::string &reply);
	// SR answers these codes in turn after DB or BA; the last one repeats.
	void script_SR(const std::vector<int> &codes);

	// The correction data in use (bits 1 dark, 2 shading; 1 at the start)
	// and what a memory holds.
	void set_data(int bits) { locked([&] { m_data = bits; }); }
	void set_memory(int memory, int bits) { locked([&] { m_memories[memory] = bits; }); }
	int data() const;
	// After an LG table SR reads 40 (building) this many times (-1: for
	// good).
	void set_lgbusy(int reads) { locked([&] { m_lgbusy = reads; }); }

	void set_silent(bool silent) { locked([&] { m_silent = silent; }); }
	void set_nak_next(int k) { locked([&] { m_naknext = k; }); }
	// NAK for `mnemonic` k times (-1: always).
	void set_nak(const std::string &mnemonic, int k) { locked([&] { m_nak[mnemonic] = k; }); }
	// Silence for `mnemonic` k times (-1: always).
	void set_silent_for(const std::string &mnemonic, int k) { locked([&] { m_silentfor[mnemonic] = k; }); }
	// 300 characters and then "\r" for this inquiry.
	void set_overlong(const std::string &query) { locked([&] { m_overlong[query] = true; }); }

	// Every text heard is also appended to this file, one a line.
	void set_logfile(const std::string &path) { locked([&] { m_logfile = path; }); }
	void set_memorylog(bool on) override
	{
		locked([&] {
			m_memorylog = on;
			if (!on)
				std::vector<std::string>().swap(m_transcript);
		});
	}

	std::vector<std::string> texts() const;
	void clear_transcript();
	int count(const std::string &text) const;
	// The values last accepted with a setting command, "" when none.
	std::string setting(const std::string &mnemonic) const;

private:
	template <class F>
	void locked(F f)
	{
		std::lock_guard<std::mutex> g(m_lock);
		f();
	}
	std::string reply_locked(const std::string &text);

	mutable std::mutex m_lock;
	std::map<std::string, std::string> m_reports;
	std::map<std::string, std::string> m_settings;
	int m_data;
	int m_lgbusy, m_lgleft;
	std::map<int, int> m_memories;
	std::vector<int> m_sr;
	size_t m_srnext;
	bool m_running_sr;
	bool m_silent;
	int m_naknext;
	std::map<std::string, int> m_nak;
	std::map<std::string, int> m_silentfor;
	std::map<std::string, bool> m_overlong;
	std::vector<std::string> m_transcript;
	bool m_memorylog = true;
	std::string m_logfile;
};

// One model's inquiry replies; rows end with a row whose model is null.
struct VEXOR2CAM_MODEL
{
	const char *model;
	const char *version;
	const char *cai_i, *cai_h, *cai_v, *cai_b, *cai_n;
	int blocks;
	int rw; // the RW reply: 1 when WF tells the temperature protection
};

extern const VEXOR2CAM_MODEL vexor2cam_models[];

// The camera a grabber's settings name "vexor2": keys "vexor2.model",
// "vexor2.version", "vexor2.log" (the file of the texts it hears),
// "vexor2.data" (the correction data in use at the start), "vexor2.lgbusy"
// (SR reads 40 this many times after an LG table).
serialcam *make_vexor2cam(grabsimsettings::settings &settings, const std::string &folder);
