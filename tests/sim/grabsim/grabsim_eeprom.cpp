/*
 * The simulated grabber's serial camera with an EEPROM of setting words
 * (eepromcam): its words, state file and adjust-mode texts from the
 * grabber's settings. Its commands are answered before the camera's
 * others.
 */
#include "grabsim.h"

#include <stdlib.h>

#include "grabsim_settings.h"

namespace {

// "item,item,..." split at the commas.
std::vector<std::string> items(const std::string &list)
{
	std::vector<std::string> out;
	size_t at = 0;
	while (at <= list.size()) {
		const size_t comma = list.find(',', at);
		const std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
		if (!item.empty())
			out.push_back(item);
		if (comma == std::string::npos)
			break;
		at = comma + 1;
	}
	return out;
}

} // namespace

void grabsim::load_eeprom(qRegistry *reg, int index, const std::string &folder)
{
	grabsimsettings::settings s(reg, index);
	const std::string words = s.get_text("eeprom.words");
	if (words.empty())
		return;
	std::string state = s.get_text("eeprom.state");
	if (!state.empty() && state[0] != '/')
		state = folder + state;
	m_eeprom.reset(new eepromcam);
	if (!m_eeprom->words().load(words, state))
		fprintf(stderr, "grabsim: eeprom.words is malformed\n");
	m_eeprom->set_adjust(s.get_text("eeprom.open"), s.get_text("eeprom.openreply"), s.get_text("eeprom.enable"),
			     s.get_text("eeprom.close"));
	for (const std::string &item : items(s.get_text("eeprom.readonly")))
		m_eeprom->words().set_readonly((uint16_t)strtoul(item.c_str(), nullptr, 16));
	for (const std::string &item : items(s.get_text("eeprom.readreply"))) {
		const size_t eq = item.find('=');
		if (eq != std::string::npos)
			m_eeprom->set_readreply((uint16_t)strtoul(item.c_str(), nullptr, 16), item.substr(eq + 1));
	}
}
