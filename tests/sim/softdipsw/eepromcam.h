// The EEPROM side of a simulated serial camera: in the camera's adjust
// mode it reads and writes its setting words ("!EPR 0x%04x" answers the
// echo, a blank and the word in four hex digits; "!EPW 0x%04x,0x%04x"
// answers its echo), the words kept by a softdipsw. The adjust mode opens
// with the open command (answered by the camera's fixed reply) followed by
// the enable command (echoed) and closes with the close command (echoed);
// the command texts and the reply are the camera's settings. Every other
// text goes on to the camera behind it (a model's full command set), so
// this can sit in front of any simulated serial camera. Outside the adjust
// mode the EEPROM commands answer "E1"; a word marked read-only answers a
// write with silence, and a read can be given a raw answer of its own.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "serialcam.h"
#include "softdipsw.h"

class eepromcam : public serialcam
{
public:
	// `inner` answers what is not the EEPROM's (owned; null: silence).
	explicit eepromcam(serialcam *inner = nullptr);

	void set_adjust(const std::string &open, const std::string &openreply, const std::string &enable,
			const std::string &close);
	softdipsw &words() { return m_words; }
	serialcam *inner() { return m_inner.get(); }
	bool is_adjusting() const;

	std::string answer(const std::string &command) override;
	// The EEPROM's answer to a command (with its CR); false when the
	// command is not the EEPROM's, for a transport that asks another
	// camera then.
	bool answer_eeprom(const std::string &command, std::string &reply);
	// The raw answer to reads of one word instead of the word (a camera's
	// garbled or short reply).
	void set_readreply(uint16_t address, const std::string &reply);
	void set_baud(int baud) override;
	void set_ccline(int line, int state) override;
	void pulse() override;

private:
	// The EEPROM's answer; false when the text is not the EEPROM's.
	bool eeprom_answer(const std::string &text, std::string &reply);

	std::unique_ptr<serialcam> m_inner;
	softdipsw m_words;
	mutable std::mutex m_lock;
	std::string m_open, m_openreply, m_enable, m_close;
	std::map<uint16_t, std::string> m_readreplies;
	// 0 closed, 1 opened (enable expected), 2 adjusting.
	int m_state = 0;
};
