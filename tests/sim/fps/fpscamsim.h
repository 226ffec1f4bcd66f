// A simulated FPS camera at the end of a serial line: text + "\r" in, one
// "\r"-ended line out. It answers the identification inquiries ("?CAI T",
// "?CAI M", "?CAI N", "?CAI D", "?VER"), echoes every set command of the
// FPS command set as its acknowledgement and answers its queries with the
// stored value ("?SMD" -> "SMD N"), keeps a status word for DGS, and picks
// its output mode from the camera control lines CC2 and CC3. Its frames
// carry dummy pixels and lines around a pattern of the frame number.
//
// Faults: silence (for a number of commands, or always), a delay before
// each answer, answers cut into pieces (the transport reads them one at a
// time), a scripted wrong acknowledgement per mnemonic ("SMDA"), and one
// fault for the commands beginning with a text after a number of them were
// answered (a wrong, over-long or missing answer).
//
// The model data are the test's: nothing here is taken from the view's
// model tables. libgrabsim.so puts the camera behind its scripts when its
// settings say "serial.camera fps" (keys under make_fpscam); unit tests
// hand it to an in-process grabber, and the Phoenix stand-in attaches it to
// a Camera Link channel.
#pragma once

#include <stdint.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "serialcam.h"

namespace grabsimsettings {
class settings;
}

// One output mode of the camera, chosen by the CC2 and CC3 line states.
struct fpscam_mode {
	int cc2, cc3;		// line values (1 high) that select the mode; -1 any
	int width, height;	// effective pixels and lines
	int hdummy_front, hdummy_back;
	int vdummy_front, vdummy_back;
	double framerate;	// frames per second
};

class fpscamsim : public serialcam
{
public:
	fpscamsim();

	// Identity.
	void set_type(const std::string &text) { locked([&] { m_type = text; }); }
	void set_model(const std::string &name, const std::string &model) { locked([&] { m_name = name; m_model = model; }); }
	void set_version(const std::string &v) { locked([&] { m_version = v; }); }
	void set_serial(const std::string &v) { locked([&] { m_serial = v; }); }
	void set_device(const std::string &v) { locked([&] { m_device = v; }); }

	// Command set: a mnemonic the camera knows, with its starting value.
	void add_command(const std::string &mnemonic, const std::string &value);
	std::string get_value(const std::string &mnemonic) const;
	void set_dgs(int word);
	void add_mode(const fpscam_mode &mode);

	// Faults.
	void set_silent(int count) { locked([&] { m_silent = count; }); }		// -1: always
	void set_delay(int ms) { locked([&] { m_delay = ms; }); }
	void set_pieces(int bytes) { locked([&] { m_pieces = bytes; }); }
	int get_pieces() const;
	void set_bad_ack(const std::string &mnemonic, const std::string &reply);
	// The commands beginning with `prefix`, after the first `after` of them
	// were answered as usual, get `reply` instead (empty: silence): `count`
	// of them (-1 all), then the camera answers again.
	void set_fault(const std::string &prefix, int after, const std::string &reply, int count = 1);
	// Every command is appended to this file, one line each.
	void set_logfile(const std::string &path) { locked([&] { m_logfile = path; }); }

	// serialcam.
	std::string answer(const std::string &command) override;
	// The answer in pieces of set_pieces() bytes, for a transport that
	// reads them one at a time.
	serialreply respond(const std::string &command) override;
	void set_baud(int baud) override { locked([&] { m_baud = baud; }); }
	void set_ccline(int line, int state) override;
	void pulse() override {}

	// What the host did.
	std::vector<std::string> commands() const;
	void clear_commands();
	int get_ccline(int line) const;

	// Frames: the output size (effective plus dummies) of the current mode,
	// its period in ms, and one frame as 16-bit pixels. Dummy pixels and
	// lines are 0; effective pixel (x, y) of frame n is (x + 2y + 3n) & 0xFFF.
	void frame_size(int &width, int &height) const;
	double frame_period_ms() const;
	void fill_frame(uint16_t *pixels, int width, int height, int frame) const;
	static uint16_t pattern(int x, int y, int frame) { return (uint16_t)((x + 2 * y + 3 * frame) & 0xFFF); }

private:
	template <typename F> void locked(F f)
	{
		std::lock_guard<std::mutex> hold(m_lock);
		f();
	}
	const fpscam_mode *current_mode() const;

	mutable std::mutex m_lock;
	std::string m_type, m_name, m_model, m_version, m_serial, m_device;
	std::map<std::string, std::string> m_values;
	std::map<std::string, std::string> m_badack;
	std::string m_faultprefix, m_faultreply, m_logfile;
	int m_faultafter, m_faultcount;
	std::vector<fpscam_mode> m_modes;
	std::vector<std::string> m_commands;
	int m_silent, m_delay, m_pieces, m_baud;
	int m_cc[4];
};

// The camera of libgrabsim.so's settings: "fps.type" (the "?CAI T" text,
// "Tarnoweli FPS" by default), "fps.name" and "fps.model" (the two parts of
// "?CAI M"), "fps.version", "fps.serial", "fps.device" (the "?CAI D" text;
// none by default), "fps.commands" (the command set with starting values,
// "SMD=N,FHO=0,..."), "fps.dgs", "fps.silent" (commands left unanswered,
// -1 all), "fps.delay" (ms), "fps.pieces" (bytes per piece), "fps.badack.<i>"
// (0..15, "MNE=reply"), "fps.fault.command" with "fps.fault.after",
// "fps.fault.count" (1 by default, -1 all) and either "fps.fault.reply" (a
// wrong answer), "fps.fault.length" (an over-long answer of that many
// bytes) or neither (silence), and "fps.log" (the transcript file).
serialcam *make_fpscam(grabsimsettings::settings &settings, const std::string &folder);
