/*
 * Answers camera commands from scripted state under one lock: silence at a chosen baud rate comes
 * first, then set answers, then the built-in model inquiry with its busy replies.
 */
#include "camsim.h"

#include "qMisc.h"

camsim::camsim()
	: m_busycount(0), m_busyms(0), m_busystart(-1), m_silentbaud(0), m_baud(9600), m_inquiries(0)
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
	std::lock_guard<std::mutex> g(m_lock);
	m_last = command;
	if (m_silentbaud && m_baud == m_silentbaud)
		return std::string();

	auto it = m_answers.find(command);
	if (it != m_answers.end())
		return it->second;

	if (command == "?CAI T\r") {
		m_inquiries++;
		if (m_busycount > 0) {
			m_busycount--;
			return "E100\r";
		}
		if (m_busyms > 0) {
			// The clock starts at the first inquiry to get here, after the counted refusals:
			// set_busy(2, 500) refuses two, then 500 ms more.
			int64_t now = (int64_t)qMisc::tickcount64();
			if (m_busystart < 0)
				m_busystart = now;
			if (now - m_busystart < m_busyms)
				return "E100\r";
		}
		if (m_model.empty())
			return m_unknown;
		return "CAI T " + m_model + "\r";
	}
	return m_unknown;
}
