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
// time), and a scripted wrong acknowledgement per mnemonic ("SMDA").
//
// The model data are the test's: nothing here is taken from the view's
// model tables.
#pragma once

#include <stdint.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "serialcam.h"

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

	// serialcam.
	std::string answer(const std::string &command) override;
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
	std::vector<fpscam_mode> m_modes;
	std::vector<std::string> m_commands;
	int m_silent, m_delay, m_pieces, m_baud;
	int m_cc[4];
};
