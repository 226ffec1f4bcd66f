/*
 * The simulated grabber's identification texts beyond the model, version
 * and id (bus, vendor, driver, the sub-registry key) and the connection
 * state it reports, from its settings.
 */
#include "grabsim.h"

#include "grabsim_settings.h"

namespace {

struct IDENTITYKEY {
	int id;
	const char *key;
};

const IDENTITYKEY identitykeys[] = {
	{ 0x04000101, "camera.bus" },
	{ 0x04000109, "camera.busdetail" },
	{ 0x0400010B, "camera.busmanufacturer" },
	{ 0x04000103, "camera.vendor" },
	{ 0x04000106, "camera.driverversion" },
	{ 0x04000002, "camera.subkey" },
	{ 0, nullptr },
};

} // namespace

void grabsim::load_identity(qRegistry *reg, int index)
{
	grabsimsettings::settings s(reg, index);
	for (const IDENTITYKEY *k = identitykeys; k->key != nullptr; k++) {
		const std::string text = s.get_text(k->key);
		if (!text.empty())
			m_idstrings[k->id] = text;
	}
	m_alive = s.get_long("camera.alive", 2);
}

const std::string *grabsim::identity_text(int id) const
{
	auto it = m_idstrings.find(id);
	return it == m_idstrings.end() ? nullptr : &it->second;
}

int grabsim::get_systemalive(int &value)
{
	if (m_alive == 0)
		return (int)0x83001002;
	value = m_alive;
	return 1;
}
