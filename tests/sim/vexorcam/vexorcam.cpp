// The simulated gen-1 line-scan camera: its model reports, the settings it
// accepts, its SR script, faults and transcript.
#include "vexorcam.h"

#include <stdio.h>
#include <stdlib.h>

#include "grabsim_settings.h"

namespace {

// Answers serial commands from model reports and remembered settings, after passing each one
// through the scripted faults. respond logs the text with the line setting in force, decides on
// silence or NAK, and hands what remains to reply_locked. TL and GL are rebuilt from the settings
// on each request, so they follow earlier ET, SS, LS and GT commands. One mutex guards the state
// after construction.
const char NAK[] = "\x15";

// The mnemonic of a command text: "?CAI", or the leading capital letters.
std::string mnemonic_of(const std::string &text)
{
	if (text.compare(0, 4, "?CAI") == 0)
		return "?CAI";
	size_t n = 0;
	while (n < text.size() && text[n] >= 'A' && text[n] <= 'Z')
		n++;
	return text.substr(0, n);
}

// Data bits of a line setting "384,n,8,1"; 0 when it has none.
int databits_of(const std::string &line)
{
	// For "384,n,8,1" the commas are at 3 and 5, so atoi starts at "8,1" and gives 8. An empty or
	// short setting gives 0.
	const size_t a = line.find(',');
	const size_t b = a == std::string::npos ? a : line.find(',', a + 1);
	return b == std::string::npos ? 0 : atoi(line.c_str() + b + 1);
}

} // namespace

vexorcam::vexorcam(const std::string &model)
	: m_model(model), m_srnext(0), m_baud(9600), m_silent(false), m_silentbaud(0), m_databits(0), m_naknext(0)
{
	// Without a matching row there is no "CT" report, and reply_locked uses that absence to refuse
	// settings as well.
	for (const VEXORCAM_MODEL *m = vexorcam_models; m->model != nullptr; m++) {
		if (model != m->model)
			continue;
		m_reports["CT"] = m->model;
		m_reports["RR"] = m->version;
		m_reports["OT"] = "";
		m_reports["NS"] = "240001";
		m_reports["CB"] = m->cb;
		m_reports["MR"] = m->mr;
		m_reports["NR"] = m->nr;
		m_reports["TL"] = m->tl;
		m_reports["GN"] = "4";
		m_reports["RM"] = "2";
		m_reports["FR"] = "2";
		m_reports["ML"] = "0";
		m_reports["IT"] = "IT";
		m_reports["CAI T"] = m->model;
		m_reports["CAI I"] = m->cai_i;
		m_reports["CAI H"] = m->cai_h;
		m_reports["CAI V"] = m->cai_v;
		m_reports["CAI B"] = m->cai_b;
		for (int i = 0; i < m->segments; i++) {
			// Segments lie end to end: segment 3 gets PS3 "768", PL3 "256" and PY3 "6".
			m_reports["PS" + std::to_string(i)] = std::to_string(i * 256);
			m_reports["PL" + std::to_string(i)] = "256";
			m_reports["PY" + std::to_string(i)] = std::to_string(i * 2);
		}
	}
	// Keeps m_sr non-empty; the SR reply computes m_sr.size() - 1, which would wrap around on an
	// empty script.
	m_sr.push_back(2);
}

void vexorcam::script_SR(const std::vector<int> &codes)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_sr = codes.empty() ? std::vector<int>{ 2 } : codes;
	m_srnext = 0;
}

void vexorcam::set_baud(int baud)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_baud = baud;
}

void vexorcam::set_line(const std::string &setting)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_line = setting;
}

int vexorcam::get_baud() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_baud;
}

std::string vexorcam::answer(const std::string &command)
{
	serialreply r = respond(command);
	std::string all;
	for (const std::string &piece : r.pieces)
		all += piece;
	return all;
}

serialreply vexorcam::respond(const std::string &command)
{
	std::lock_guard<std::mutex> g(m_lock);
	std::string text = command;
	if (!text.empty() && text.back() == '\r')
		text.pop_back();
	// Logged ahead of the fault checks, so the transcript also holds commands that got no answer.
	if (m_memorylog)
		m_transcript.push_back(entry{ text, m_line });
	if (!m_logfile.empty()) {
		FILE *f = fopen(m_logfile.c_str(), "a");
		if (f != nullptr) {
			fprintf(f, "%s\t%s\n", text.c_str(), m_line.c_str());
			fclose(f);
		}
	}

	serialreply out;
	// The data bits check needs both sides known: before set_line has given a setting, databits_of
	// returns 0 and the camera answers whatever m_databits says.
	if (m_silent || (m_silentbaud != 0 && m_baud == m_silentbaud) ||
	    (m_databits != 0 && databits_of(m_line) != 0 && databits_of(m_line) != m_databits))
		return out;
	const std::string mnemonic = mnemonic_of(text);
	auto silent = m_silentfor.find(mnemonic);
	// A positive count runs down to 0 and the mnemonic answers again; a negative count stays as it
	// is.
	if (silent != m_silentfor.end() && silent->second != 0) {
		if (silent->second > 0)
			silent->second--;
		return out;
	}
	if (m_naknext > 0) {
		m_naknext--;
		out.pieces.push_back(std::string(NAK) + "\r");
		return out;
	}
	auto nak = m_nak.find(mnemonic);
	if (nak != m_nak.end() && nak->second != 0) {
		if (nak->second > 0)
			nak->second--;
		out.pieces.push_back(std::string(NAK) + "\r");
		return out;
	}
	// The reply is worked out before the over-long and CR-less faults alter it, so a setting hit
	// by either is still stored. Both can apply together, giving 300 characters without "\r".
	std::string reply = reply_locked(mnemonic, text.substr(mnemonic.size()));
	if (m_overlong.count(mnemonic))
		reply = std::string(300, 'X');
	if (!m_crless.count(mnemonic))
		reply += "\r";
	out.pieces.push_back(reply);
	return out;
}

// Called by respond with m_lock held, so it must not use the public methods that lock. The order
// of the cases matters: inquiries come first, and what is left is taken as a setting.
std::string vexorcam::reply_locked(const std::string &mnemonic, const std::string &values)
{
	if (mnemonic == "?CAI") {
		// For "?CAI T" the values are " T", so index 1 skips the space and the key becomes "CAI
		// T". A missing or unknown letter is refused.
		std::string letter = values.size() >= 2 ? values.substr(1, 1) : "";
		auto it = m_reports.find("CAI " + letter);
		return it != m_reports.end() ? "CAI " + letter + " " + it->second : std::string(NAK);
	}
	if (mnemonic == "SR") {
		// An index at the end of the script selects the last code: {5, 2} reads 5, 2, 2 and so on.
		// The script starts with the first SR, with no command needed to trigger it.
		const int code = m_sr[m_srnext < m_sr.size() ? m_srnext : m_sr.size() - 1];
		if (m_srnext < m_sr.size())
			m_srnext++;
		return std::to_string(code);
	}
	if (mnemonic == "TL" && values.empty())
		return report_TL();
	if (mnemonic == "GL" && !values.empty())
		return report_GL(atoi(values.c_str()));
	if ((mnemonic == "PS" || mnemonic == "PL" || mnemonic == "PY") && !values.empty()) {
		// An index past the model's last segment has no entry and gets NAK instead of being stored
		// as a setting.
		auto it = m_reports.find(mnemonic + values);
		return it != m_reports.end() ? it->second : std::string(NAK);
	}
	if (values.empty()) {
		auto it = m_reports.find(mnemonic);
		if (it != m_reports.end())
			return it->second;
	}
	if (mnemonic.size() != 2 || m_reports.find("CT") == m_reports.end())
		return NAK;
	/* A setting or an action: accepted, echoed and remembered. */
	if (mnemonic == "GT") {
		// "GT3,7" is kept as GT3 = "7" and "GT3,7,9" as GT3 = "7,9"; report_GL reads these per-tap
		// keys. The plain GT key below also gets the full values.
		const size_t comma = values.find(',');
		if (comma != std::string::npos)
			m_settings["GT" + values.substr(0, comma)] = values.substr(comma + 1);
	}
	// The sign is tested before the value, so "-5" gives 1, "0" gives 2 and "12.5" gives 0. Empty
	// values count as zero, since atof gives 0 for them.
	if (mnemonic == "ET" || mnemonic == "SS" || mnemonic == "LS")
		m_timingmode = !values.empty() && values[0] == '-' ? 1 : atof(values.c_str()) == 0 ? 2 : 0;
	m_settings[mnemonic] = values;
	return mnemonic + values;
}

std::string vexorcam::report_TL() const
{
	std::string tl = m_reports.at("TL");
	auto et = m_settings.find("ET");
	if (et != m_settings.end()) {
		/* The exposure last set takes the third place. */
		const size_t second = tl.find(',', tl.find(',') + 1);
		// With ET set to 30, "5.0,20,100" becomes "5.0,20,30". A report with fewer than two commas
		// is left unchanged.
		if (second != std::string::npos)
			tl = tl.substr(0, second + 1) + et->second;
	}
	/* The trigger mode the last timing command carried in its sign shows
	 * in the first value: positive (0), negative (1) or zero (2). Before
	 * any, the model's report as it is. */
	if (m_timingmode < 0)
		return tl;
	const size_t first = tl.find(',');
	if (first == std::string::npos)
		return tl;
	// The model's own sign is removed first, so mode 1 cannot produce a double minus: "-5.0"
	// becomes "5.0", "-5.0" or "0.0" for modes 0, 1 and 2.
	std::string speed = tl.substr(0, first);
	if (!speed.empty() && speed[0] == '-')
		speed.erase(0, 1);
	return (m_timingmode == 0 ? speed : m_timingmode == 1 ? "-" + speed : std::string("0.0")) + tl.substr(first);
}

std::string vexorcam::report_GL(int taps) const
{
	/* One gain a tap, or, once a tap took two (the 3-value GT of a camera
	 * with two entries a tap), every tap's first gains, then its second. */
	bool two = false;
	// The limit of 256 bounds the work for a huge tap number in the command; zero or a negative
	// number gives an empty list.
	for (int i = 0; i < taps && i < 256; i++) {
		auto it = m_settings.find("GT" + std::to_string(i));
		two = two || (it != m_settings.end() && it->second.find(',') != std::string::npos);
	}
	std::string out;
	for (int part = 0; part < (two ? 2 : 1); part++) {
		for (int i = 0; i < taps && i < 256; i++) {
			auto it = m_settings.find("GT" + std::to_string(i));
			std::string gain = it != m_settings.end() ? it->second : std::string("1");
			if (two) {
				const size_t comma = gain.find(',');
				// A tap with a single gain repeats it in both parts. With GT0 = "3,4" and GT1 =
				// "5", GL2 gives "3,5,4,5"; a tap never set counts as "1".
				gain = comma == std::string::npos ? gain : part == 0 ? gain.substr(0, comma) : gain.substr(comma + 1);
			}
			out += (out.empty() ? "" : ",") + gain;
		}
	}
	return out;
}

std::vector<vexorcam::entry> vexorcam::transcript() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_transcript;
}

std::vector<std::string> vexorcam::texts() const
{
	std::lock_guard<std::mutex> g(m_lock);
	std::vector<std::string> out;
	for (const entry &e : m_transcript)
		out.push_back(e.text);
	return out;
}

void vexorcam::clear_transcript()
{
	std::lock_guard<std::mutex> g(m_lock);
	m_transcript.clear();
}

int vexorcam::count(const std::string &text) const
{
	std::lock_guard<std::mutex> g(m_lock);
	int n = 0;
	// Compares the whole text without its "\r", at whatever line setting it was sent.
	for (const entry &e : m_transcript)
		n += e.text == text;
	return n;
}

std::string vexorcam::setting(const std::string &mnemonic) const
{
	std::lock_guard<std::mutex> g(m_lock);
	auto it = m_settings.find(mnemonic);
	return it != m_settings.end() ? it->second : std::string();
}

serialcam *make_vexorcam(grabsimsettings::settings &settings, const std::string &)
{
	// The camera is returned as a bare pointer and not kept here, so releasing it is left to the
	// caller.
	vexorcam *camera = new vexorcam(settings.get_text("vexor.model", "K90950-511"));
	camera->set_options(settings.get_text("vexor.options"));
	camera->set_silent_baud(settings.get_long("vexor.silent.baud", 0));
	camera->set_databits(settings.get_long("vexor.databits", 0));
	camera->set_nak_next(settings.get_long("vexor.nak.next", 0));
	camera->set_logfile(settings.get_text("vexor.log"));
	const std::string sr = settings.get_text("vexor.sr");
	std::vector<int> codes;
	// atoi stops at the comma, so "5,2" gives 5, then at moves to 2 and gives 2. An empty text
	// yields no codes and leaves the constructor's script in place.
	for (size_t at = 0; at < sr.size();) {
		codes.push_back(atoi(sr.c_str() + at));
		const size_t comma = sr.find(',', at);
		at = comma == std::string::npos ? sr.size() : comma + 1;
	}
	if (!codes.empty())
		camera->script_SR(codes);
	return camera;
}
