// The camera at the end of a simulated serial line: answers the discovery
// inquiry "?CAI T\r" with the model, answers scripted commands, can stay
// busy ("E100\r") for a number of inquiries or milliseconds, and stays
// silent at one baud rate. Silence answers at once with nothing received, so
// no caller waits a real time-out. It keeps the state of its four camera
// control lines and counts the exposure pulses that reached a line driven
// by the pulse.
#pragma once

#include <stdint.h>

#include <map>
#include <mutex>
#include <string>

#include "serialcam.h"

class camsim : public serialcam
{
public:
	camsim();

	void set_model(const std::string &model) { m_model = model; }
	void set_answer(const std::string &command, const std::string &answer);
	void set_unknown_answer(const std::string &answer) { m_unknown = answer; }
	void set_busy(int count, int ms);
	void set_silent_baud(int baud) { m_silentbaud = baud; }
	void set_baud(int baud) override { m_baud = baud; }
	int get_baud() const { return m_baud; }

	std::string answer(const std::string &command) override;
	// The answer of the scripts alone (silent baud, busy inquiries, scripted
	// commands): true with it when one applies, so that another camera can
	// stand behind the scripts.
	bool scripted(const std::string &command, std::string &reply);
	void set_ccline(int line, int state) override;
	void pulse() override;

	int get_inquiries() const { return m_inquiries; }
	const std::string &last_command() const { return m_last; }
	// State of line 1 to 4 (0 never driven).
	int get_ccline(int line) const;
	int get_pulses() const;

private:
	mutable std::mutex m_lock;
	std::string m_model;
	std::map<std::string, std::string> m_answers;
	std::string m_unknown;
	int m_busycount;
	int m_busyms;
	int64_t m_busystart;
	int m_silentbaud;
	int m_baud;
	int m_inquiries;
	std::string m_last;
	int m_cc[4];
	int m_pulses;
};
