/*
 * Plays the camera's side of the line from settings a test makes beforehand. answer() lets
 * scripted() decide first and falls back to the model text or the unknown answer only when it
 * declines. From scripted(), true with an empty reply means silence, while false means that no
 * script applied.
 */
#include "camsim.h"

#include "qMisc.h"

camsim::camsim()
	: m_busycount(0), m_busyms(0), m_busystart(-1), m_silentbaud(0), m_baud(9600), m_inquiries(0), m_cc{ 0, 0, 0, 0 },
	  m_pulses(0)
{
}

void camsim::set_answer(const std::string &command, const std::string &answer)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_answers[command] = answer;
}

void camsim::set_busy(int count, int ms)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_busycount = count;
	m_busyms = ms;
	m_busystart = -1;
}

std::string camsim::answer(const std::string &command)
{
	std::string reply;
	if (scripted(command, reply))
		return reply;
	// scripted() takes this same non-recursive mutex, so the lock can be taken only once it has
	// returned.
	std::lock_guard<std::mutex> g(m_lock);
	if (command == "?CAI T\r" && !m_model.empty())
		return "CAI T " + m_model + "\r";
	return m_unknown;
}

bool camsim::scripted(const std::string &command, std::string &reply)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_last = command;
	reply.clear();
	if (m_silentbaud && m_baud == m_silentbaud)
		return true;

	auto it = m_answers.find(command);
	if (it != m_answers.end()) {
		reply = it->second;
		return true;
	}

	if (command == "?CAI T\r") {
		m_inquiries++;
		// The count is used up before the time starts: after set_busy(2, 50) two inquiries get
		// E100, the third starts the 50 ms and gets E100 too, and one 50 ms later falls through.
		if (m_busycount > 0) {
			m_busycount--;
			reply = "E100\r";
			return true;
		}
		if (m_busyms > 0) {
			int64_t now = (int64_t)qMisc::tickcount64();
			if (m_busystart < 0)
				m_busystart = now;
			if (now - m_busystart < m_busyms) {
				reply = "E100\r";
				return true;
			}
		}
	}
	return false;
}

void camsim::set_ccline(int line, int state)
{
	std::lock_guard<std::mutex> g(m_lock);
	if (line >= 1 && line <= 4)
		m_cc[line - 1] = state;
}

void camsim::pulse()
{
	std::lock_guard<std::mutex> g(m_lock);
	// A pulse counts once, however many lines follow it.
	for (int s : m_cc) {
		if (s == CC_EXPOSURE || s == CC_EXPOSURE_INVERTED) {
			m_pulses++;
			break;
		}
	}
}

int camsim::get_ccline(int line) const
{
	std::lock_guard<std::mutex> g(m_lock);
	return line >= 1 && line <= 4 ? m_cc[line - 1] : 0;
}

int camsim::get_pulses() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_pulses;
}
