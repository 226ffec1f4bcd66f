// A simulated gen-1 line-scan camera (VEXOR) at the end of a serial line:
// each command is a text ended by "\r" and gets one reply ended by "\r"; a
// refusal is the single byte NAK (0x15). It answers the report inquiries
// (CT, RR, OT, NS, CB, MR, NR, TL, GN, RM, FR, ML, "?CAI <letter>", PS, PL,
// PY with a segment index, SR, IT, GL) for one of five models, accepts any
// other two-letter command with its values and remembers it, so that later
// reports (TL, GL) reflect what was set (TL also the trigger mode the last
// ET, SS or LS carried in its sign). SR answers from a script.
//
// Faults a test can script: silence, silence at one baud rate, with other
// data bits than the camera's or k times for one mnemonic, NAK for the next k
// commands or k times for one mnemonic, and an over-long, a CR-less or a
// replaced reply for a mnemonic.
// Silence is an empty answer at once (the transport reads nothing), so fault
// tests stay fast. Every command is kept in a transcript with the line
// setting it was sent at.
//
// libgrabsim.so puts it behind the scripts of a grabber whose settings say
// "serial.camera vexor" (keys under make_vexorcam); unit tests hand it to an
// in-process grabsim with set_serialcam.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "serialcam.h"

namespace grabsimsettings {
class settings;
}

class vexorcam : public serialcam
{
public:
	// One command as the line carried it: the text without its "\r" and the
	// line setting ("384,n,8,1") in force.
	struct entry
	{
		std::string text;
		std::string line;
		bool operator==(const entry &o) const { return text == o.text && line == o.line; }
	};

	// Models: "K90950-511", "K90950-501", "K52349-501", "K77048-01",
	// "K5576-01TC"; another text gives a camera without reports.
	explicit vexorcam(const std::string &model = "K90950-511");

	std::string answer(const std::string &command) override;
	serialreply respond(const std::string &command) override;
	void set_baud(int baud) override;
	void set_line(const std::string &setting) override;
	void set_ccline(int, int) override {}
	void pulse() override {}

	// Reports.
	void set_options(const std::string &ot) { locked([&] { m_reports["OT"] = ot; }); }
	void set_report(const std::string &mnemonic, const std::string &reply)
	{
		locked([&] { m_reports[mnemonic] = reply; });
	}
	// SR answers these codes in turn; the last one repeats (default 2).
	void script_SR(const std::vector<int> &codes);

	// Faults.
	void set_silent(bool silent) { locked([&] { m_silent = silent; }); }
	void set_silent_baud(int baud) { locked([&] { m_silentbaud = baud; }); }
	// Answers only with these data bits (0: any).
	void set_databits(int bits) { locked([&] { m_databits = bits; }); }
	void set_nak_next(int k) { locked([&] { m_naknext = k; }); }
	// NAK for `mnemonic` k times (-1: always).
	void set_nak(const std::string &mnemonic, int k) { locked([&] { m_nak[mnemonic] = k; }); }
	// Silence for `mnemonic` k times (-1: always).
	void set_silent_for(const std::string &mnemonic, int k) { locked([&] { m_silentfor[mnemonic] = k; }); }
	// 300 characters and then "\r".
	void set_overlong(const std::string &mnemonic) { locked([&] { m_overlong[mnemonic] = true; }); }
	// The reply without its "\r".
	void set_crless(const std::string &mnemonic) { locked([&] { m_crless[mnemonic] = true; }); }

	// Appends each command to this file as "<text>\t<line>\n" (empty: no
	// file).
	void set_logfile(const std::string &path) { locked([&] { m_logfile = path; }); }
	void set_memorylog(bool on) override
	{
		locked([&] {
			m_memorylog = on;
			if (!on)
				std::vector<entry>().swap(m_transcript);
		});
	}

	// What the camera saw.
	std::vector<entry> transcript() const;
	std::vector<std::string> texts() const;
	void clear_transcript();
	int count(const std::string &text) const;
	// The values last accepted with a setting command, "" when none.
	std::string setting(const std::string &mnemonic) const;
	int get_baud() const;

private:
	template <class F>
	void locked(F f)
	{
		std::lock_guard<std::mutex> g(m_lock);
		f();
	}
	std::string reply_locked(const std::string &mnemonic, const std::string &values);
	std::string report_TL() const;
	std::string report_GL(int taps) const;

	mutable std::mutex m_lock;
	std::string m_model;
	std::map<std::string, std::string> m_reports;
	std::map<std::string, std::string> m_settings;
	std::vector<int> m_sr;
	// The trigger mode of the last ET, SS or LS: 0, 1 (negative), 2
	// (zero); -1 before any.
	int m_timingmode = -1;
	size_t m_srnext;
	int m_baud;
	std::string m_line;
	bool m_silent;
	int m_silentbaud;
	int m_databits;
	int m_naknext;
	std::map<std::string, int> m_nak;
	std::map<std::string, int> m_silentfor;
	std::map<std::string, bool> m_overlong;
	std::map<std::string, bool> m_crless;
	std::vector<entry> m_transcript;
	bool m_memorylog = true;
	std::string m_logfile;
};

// One model's reports (the SR script, settings and faults are the
// camera's own); rows end with a row whose model is null.
struct VEXORCAM_MODEL
{
	const char *model;
	const char *version;
	const char *cb;
	const char *mr;	// MR (first form) or, with mr2, the second form
	int mr2;
	const char *nr;
	const char *tl;
	const char *cai_i, *cai_h, *cai_v, *cai_b;
	int segments;
};

extern const VEXORCAM_MODEL vexorcam_models[];

// The camera a grabber's settings name "vexor": keys "vexor.model",
// "vexor.options", "vexor.silent.baud", "vexor.databits", "vexor.nak.next",
// "vexor.sr" (the SR script, codes separated by ","), "vexor.log" (the
// transcript file).
serialcam *make_vexorcam(grabsimsettings::settings &settings, const std::string &folder);
