// The simulated gen-2 line-scan camera: its inquiry replies, the settings
// it accepts, its SR script, faults and transcript.
#include "vexor2cam.h"

#include <stdio.h>
#include <stdlib.h>

#include "grabsim_settings.h"

namespace {

// Answers serial commands from three stores: fixed reports copied from the model table, settings
// remembered as they arrive, and a small model of correction data and its memories. respond logs
// the text, lets scripted faults silence or refuse it, and only then asks reply_locked for a
// reply. One mutex guards all state after construction, so tests can script and inspect the camera
// while another thread talks to it.
const char NAK[] = "\x15";

// The mnemonic of a command text: "?CAI", "?VER", or the leading capitals.
std::string mnemonic_of(const std::string &text)
{
	// The inquiry prefixes start with "?", which the capitals scan below would turn into an empty
	// mnemonic. Digits end that scan: "CL3,1" gives "CL".
	if (text.compare(0, 4, "?CAI") == 0 || text.compare(0, 4, "?VER") == 0)
		return text.substr(0, 4);
	size_t n = 0;
	while (n < text.size() && text[n] >= 'A' && text[n] <= 'Z')
		n++;
	return text.substr(0, n);
}

} // namespace

vexor2cam::vexor2cam(const std::string &model, const std::string &version)
	: m_data(1), m_lgbusy(0), m_lgleft(0), m_srnext(0), m_running_sr(false), m_silent(false), m_naknext(0)
{
	// A model that matches no row leaves m_reports empty; inquiries are then echoed by the last
	// line of reply_locked.
	for (const VEXOR2CAM_MODEL *m = vexor2cam_models; m->model != nullptr; m++) {
		if (model != m->model)
			continue;
		const std::string v = version.empty() ? m->version : version;
		m_reports["CT"] = m->model;
		m_reports["RR"] = v;
		m_reports["NS"] = "250042";
		m_reports["?CAI T"] = std::string("CAI T ") + m->model;
		m_reports["?CAI I"] = std::string("CAI I ") + m->cai_i;
		m_reports["?CAI H"] = std::string("CAI H ") + m->cai_h;
		m_reports["?CAI V"] = std::string("CAI V ") + m->cai_v;
		m_reports["?CAI B"] = std::string("CAI B ") + m->cai_b;
		m_reports["?CAI N"] = std::string("CAI N ") + m->cai_n;
		m_reports["?VER"] = "VER " + v;
		m_reports["RW"] = std::to_string(m->rw);
		m_reports["WF"] = "0";
		m_reports["MT"] = "35,38,31";
		m_reports["QH0"] = "0";
		m_reports["QH1"] = "0";
		m_reports["BJ0"] = "OK";
		m_reports["BJ1"] = "OK";
		m_reports["BJ"] = "OK";
		m_reports["RG"] = "0";
		m_reports["QR"] = "0,10"; // RO and UI
		m_reports["AQ"] = "0";
		m_reports["GN"] = "1";
		for (int i = 0; i < m->blocks; i++) {
			const std::string n = std::to_string(i);
			// Blocks lie end to end: block 3 gets PS3 "3072", PL3 "1024", PY3 "6" and PO3 "3".
			m_reports["PS" + n] = std::to_string(i * 1024);
			m_reports["PL" + n] = "1024";
			m_reports["PY" + n] = std::to_string(i * 2);
			m_reports["PO" + n] = std::to_string(i);
		}
	}
	// m_sr must never be empty, because the SR reply reads m_sr.back() and indexes it unchecked;
	// script_SR keeps the same rule.
	m_sr.push_back(2);
}

void vexor2cam::set_report(const std::string &query, const std::string &reply)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_reports[query] = reply;
}

void vexor2cam::script_SR(const std::vector<int> &codes)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_sr = codes.empty() ? std::vector<int>{ 2 } : codes;
	m_srnext = 0;
	m_running_sr = false;
}

std::string vexor2cam::answer(const std::string &command)
{
	serialreply r = respond(command);
	std::string all;
	for (const std::string &piece : r.pieces)
		all += piece;
	return all;
}

serialreply vexor2cam::respond(const std::string &command)
{
	std::lock_guard<std::mutex> g(m_lock);
	std::string text = command;
	if (!text.empty() && text.back() == '\r')
		text.pop_back();
	// Logged before any fault is applied, so count() and texts() include commands that were
	// refused or met with silence.
	if (m_memorylog)
		m_transcript.push_back(text);
	if (!m_logfile.empty()) {
		FILE *f = fopen(m_logfile.c_str(), "a");
		if (f != nullptr) {
			fprintf(f, "%s\n", text.c_str());
			fclose(f);
		}
	}

	serialreply out;
	if (m_silent)
		return out;
	const std::string mnemonic = mnemonic_of(text);
	auto silent = m_silentfor.find(mnemonic);
	// A positive count is used up one command at a time; a negative one is never decremented and
	// so lasts. Silence is tested before NAK, so a silenced command uses up no NAK.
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
	// Matched on the whole text, so "?CAI T" can be over-long while "?CAI I" stays normal.
	// reply_locked is skipped here, so such a command changes no state.
	std::string reply = m_overlong.count(text) ? std::string(300, 'X') : reply_locked(text);
	out.pieces.push_back(reply + "\r");
	return out;
}

// Runs with m_lock already held by respond. The mutex is not recursive, so calling a public method
// that locks, such as data(), from here would deadlock.
std::string vexor2cam::reply_locked(const std::string &text)
{
	const std::string mnemonic = mnemonic_of(text);
	if (mnemonic == "SR") {
		// Busy reads do not advance the SR script: with m_lgleft 2, two reads give 40 and the
		// third continues with the script's codes.
		if (m_lgleft != 0) {
			if (m_lgleft > 0)
				m_lgleft--;
			return "40";
		}
		// Until DB or BA starts the script, SR gives its final code, as if an earlier run had
		// finished.
		if (!m_running_sr)
			return std::to_string(m_sr.back());
		const int code = m_sr[m_srnext];
		// Stops at the last index, so the script {5, 2} reads 5, 2, 2 and so on.
		if (m_srnext + 1 < m_sr.size())
			m_srnext++;
		return std::to_string(code);
	}
	if (mnemonic == "DB" || mnemonic == "BA") {
		m_running_sr = true;
		m_srnext = 0;
		// Adds to what is in use: with dark data (1) present, BA gives 1 | 2 = 3.
		m_data |= mnemonic == "DB" ? 1 : 2;
		return text;
	}
	if ((mnemonic == "CL" || mnemonic == "CS") && text.size() > 2) {
		int memory = -1, kind = 0;
		if (sscanf(text.c_str() + 2, "%d,%d", &memory, &kind) == 2 && (kind == 1 || kind == 2)) {
			// Only the bit of the named kind is replaced. With m_data 3 and a memory holding 1,
			// "CL4,2" gives (3 & ~2) | (1 & 2) = 1, as that memory has no shading data.
			if (mnemonic == "CL")
				m_data = (m_data & ~kind) | (m_memories[memory] & kind);
			else
				m_memories[memory] = (m_memories[memory] & ~kind) | (m_data & kind);
		}
		m_settings[mnemonic] = text.substr(2);
		return text;
	}
	if (mnemonic == "FC" && text.size() > 2 && !m_reports.count(text)) {
		// One memory's data, or all sixteen for the index past the last.
		const int k = atoi(text.c_str() + 2);
		if (k != 16)
			return std::to_string(m_memories[k] & 3);
		std::string all;
		for (int i = 0; i < 16; i++)
			all += (i ? "," : "") + std::to_string(m_memories[i] & 3);
		return all;
	}
	if (mnemonic == "LG" && text.size() > 2) {
		// A new table: SR reads 40 for the next m_lgbusy status reads.
		m_lgleft = m_lgbusy;
		m_settings["LG"] = text.substr(2);
		return text;
	}
	if (text == "QF" && !m_reports.count("QF"))
		return std::to_string(m_data) + "," + std::to_string(m_data);
	// Reports are looked up before settings, so "PS1" is answered from the table and not stored as
	// a setting PS with the value 1.
	auto r = m_reports.find(text);
	if (r != m_reports.end())
		return r->second;
	if (text.size() > mnemonic.size() && !mnemonic.empty()) {
		// A setting: remembered, and the camera echoes it.
		m_settings[mnemonic] = text.substr(mnemonic.size());
		return text;
	}
	if (!mnemonic.empty() && m_settings.count(mnemonic))
		return m_settings[mnemonic];
	return text;
}

int vexor2cam::data() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_data;
}

std::vector<std::string> vexor2cam::texts() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_transcript;
}

void vexor2cam::clear_transcript()
{
	std::lock_guard<std::mutex> g(m_lock);
	m_transcript.clear();
}

int vexor2cam::count(const std::string &text) const
{
	std::lock_guard<std::mutex> g(m_lock);
	int n = 0;
	for (const std::string &t : m_transcript)
		n += t == text;
	return n;
}

std::string vexor2cam::setting(const std::string &mnemonic) const
{
	std::lock_guard<std::mutex> g(m_lock);
	auto s = m_settings.find(mnemonic);
	return s == m_settings.end() ? std::string() : s->second;
}

serialcam *make_vexor2cam(grabsimsettings::settings &settings, const std::string &)
{
	vexor2cam *camera =
		new vexor2cam(settings.get_text("vexor2.model", "K59952-321"), settings.get_text("vexor2.version"));
	camera->set_logfile(settings.get_text("vexor2.log"));
	camera->set_data(settings.get_long("vexor2.data", 1));
	camera->set_lgbusy(settings.get_long("vexor2.lgbusy", 0));
	return camera;
}
