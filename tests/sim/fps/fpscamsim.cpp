// The simulated FPS camera: command parsing, identity answers, control
// lines and frames.
#include "fpscamsim.h"

#include <stdio.h>
#include <string.h>

#include "qMisc.h"

// Plays the camera's end of a serial dialogue and draws the matching test frames. A command enters
// through answer(), which records it, applies any scripted silence or fault, then reads or updates
// the stored value and builds the reply; respond() cuts that reply into pieces. The control lines
// select an output mode, and size, period and pixels of a frame follow from that mode. Settings,
// values and transcript share one mutex, so a test thread may change them while a grabber thread
// talks to the camera.
fpscamsim::fpscamsim()
	: m_type("Tarnoweli FPS"), m_name("FPS"), m_model(""), m_version("1.00"), m_serial("000123"), m_device(""),
	  m_faultafter(0), m_faultcount(0), m_silent(0), m_delay(0), m_pieces(0), m_baud(0), m_cc{ 0, 0, 0, 0 }
{
}

void fpscamsim::add_command(const std::string &mnemonic, const std::string &value)
{
	locked([&] { m_values[mnemonic] = value; });
}

std::string fpscamsim::get_value(const std::string &mnemonic) const
{
	std::lock_guard<std::mutex> hold(m_lock);
	auto it = m_values.find(mnemonic);
	return it != m_values.end() ? it->second : std::string();
}

void fpscamsim::set_dgs(int word)
{
	add_command("DGS", std::to_string(word));
}

void fpscamsim::add_mode(const fpscam_mode &mode)
{
	locked([&] { m_modes.push_back(mode); });
}

int fpscamsim::get_pieces() const
{
	std::lock_guard<std::mutex> hold(m_lock);
	return m_pieces;
}

void fpscamsim::set_bad_ack(const std::string &mnemonic, const std::string &reply)
{
	locked([&] { m_badack[mnemonic] = reply; });
}

void fpscamsim::set_fault(const std::string &prefix, int after, const std::string &reply, int count)
{
	locked([&] {
		m_faultprefix = prefix;
		m_faultafter = after;
		m_faultreply = reply;
		m_faultcount = count;
	});
}

std::vector<std::string> fpscamsim::commands() const
{
	std::lock_guard<std::mutex> hold(m_lock);
	return m_commands;
}

void fpscamsim::clear_commands()
{
	locked([&] { m_commands.clear(); });
}

void fpscamsim::set_ccline(int line, int state)
{
	// Lines count from 1 to 4 while the array starts at 0, so CC2 is stored in m_cc[1]. Other line
	// numbers are ignored here and read back as 0.
	if (line >= 1 && line <= 4)
		locked([&] { m_cc[line - 1] = state; });
}

int fpscamsim::get_ccline(int line) const
{
	std::lock_guard<std::mutex> hold(m_lock);
	return line >= 1 && line <= 4 ? m_cc[line - 1] : 0;
}

std::string fpscamsim::answer(const std::string &command)
{
	// Line ends are stripped first, so the transcript and the comparisons below see "?VER" whether
	// or not the host sent "\r".
	std::string text = command;
	while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
		text.pop_back();
	int delay = 0;
	std::string reply;
	{
		std::lock_guard<std::mutex> hold(m_lock);
		m_commands.push_back(text);
		if (!m_logfile.empty()) {
			FILE *f = fopen(m_logfile.c_str(), "a");
			if (f != nullptr) {
				fprintf(f, "%s\n", text.c_str());
				fclose(f);
			}
		}
		delay = m_delay;
		// A silenced command is already in the transcript, but it stores no value, uses up no
		// fault and returns without the delay. A negative count is never decremented and so lasts
		// until it is set again.
		if (m_silent != 0) {
			if (m_silent > 0)
				m_silent--;
			return std::string();
		}
		bool faulty = false;
		// With after 2 and count 1, the first two matching commands are handled as usual, the
		// third gets the fault reply, and the count of 0 then switches the fault off. A faulty set
		// command never reaches the branch that stores its value.
		if (m_faultcount != 0 && !m_faultprefix.empty() && text.compare(0, m_faultprefix.size(), m_faultprefix) == 0) {
			if (m_faultafter > 0) {
				m_faultafter--;
			} else {
				faulty = true;
				if (m_faultcount > 0)
					m_faultcount--;
			}
		}
		if (faulty)
			reply = m_faultreply;
		else if (text == "?CAI T")
			reply = "CAI T " + m_type;
		else if (text == "?CAI M")
			reply = "CAI M " + m_name + "," + m_model;
		else if (text == "?CAI N")
			reply = "CAI N " + m_serial;
		else if (text == "?CAI D")
			reply = m_device.empty() ? std::string() : "CAI D " + m_device;
		else if (text == "?VER")
			reply = "VER " + m_version;
		else if (text.size() >= 4 && text[0] == '?') {
			auto it = m_values.find(text.substr(1, 3));
			if (it != m_values.end())
				reply = it->first + " " + it->second;
		} else if (text.size() >= 5 && text[3] == ' ') {
			const std::string mnemonic = text.substr(0, 3);
			auto it = m_values.find(mnemonic);
			if (it != m_values.end()) {
				it->second = text.substr(4);
				// The value is stored before the scripted acknowledgement is looked up, so a later
				// query returns the new value even though the acknowledgement was wrong.
				auto bad = m_badack.find(mnemonic);
				reply = bad != m_badack.end() ? bad->second : text;
			}
		}
	}
	// The sleep comes after the lock is released, so other threads can still use the camera during
	// a long delay.
	if (delay > 0)
		qMisc::sleep(delay);
	return reply.empty() ? reply : reply + "\r";
}

serialreply fpscamsim::respond(const std::string &command)
{
	serialreply r;
	const std::string whole = answer(command);
	const size_t piece = (size_t)get_pieces();
	if (piece == 0) {
		if (!whole.empty())
			r.pieces.push_back(whole);
		return r;
	}
	// With 4 bytes per piece, "SMD N\r" goes out as "SMD " and "N\r"; the last piece may be
	// shorter.
	for (size_t at = 0; at < whole.size(); at += piece)
		r.pieces.push_back(whole.substr(at, piece));
	return r;
}

// The caller must hold m_lock for as long as it uses the result, which points into m_modes and
// could dangle after an add_mode(). The first matching mode wins, so specific modes belong before
// those with -1. If none matches, the first mode added is used.
const fpscam_mode *fpscamsim::current_mode() const
{
	const int cc2 = m_cc[1] == serialcam::CC_HIGH ? 1 : 0;
	const int cc3 = m_cc[2] == serialcam::CC_HIGH ? 1 : 0;
	for (const fpscam_mode &m : m_modes) {
		if ((m.cc2 < 0 || m.cc2 == cc2) && (m.cc3 < 0 || m.cc3 == cc3))
			return &m;
	}
	return m_modes.empty() ? nullptr : &m_modes.front();
}

void fpscamsim::frame_size(int &width, int &height) const
{
	std::lock_guard<std::mutex> hold(m_lock);
	const fpscam_mode *m = current_mode();
	width = m != nullptr ? m->width + m->hdummy_front + m->hdummy_back : 0;
	height = m != nullptr ? m->height + m->vdummy_front + m->vdummy_back : 0;
}

double fpscamsim::frame_period_ms() const
{
	std::lock_guard<std::mutex> hold(m_lock);
	const fpscam_mode *m = current_mode();
	return m != nullptr && m->framerate > 0 ? 1000.0 / m->framerate : 0;
}

void fpscamsim::fill_frame(uint16_t *pixels, int width, int height, int frame) const
{
	std::lock_guard<std::mutex> hold(m_lock);
	const fpscam_mode *m = current_mode();
	if (m == nullptr || pixels == nullptr)
		return;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			// Coordinates are shifted so that the pattern starts at the first effective pixel:
			// with 8 front dummy pixels, x = 8 gives ex = 0. The row stride is the width passed
			// in, not the width of the mode.
			const int ex = x - m->hdummy_front, ey = y - m->vdummy_front;
			const bool effective = ex >= 0 && ex < m->width && ey >= 0 && ey < m->height;
			pixels[(size_t)y * width + x] = effective ? pattern(ex, ey, frame) : 0;
		}
	}
}
