/*
 * The simulated grabber's CoaXPress answers: what its settings say the
 * board can (packed 12-bit data, frame-order errors, restart recovery, a
 * firmware that needs updating), a CRC error the link reports once with a
 * chosen frame, and the recovery and link calls a view makes, each logged
 * as a line of its own in the order they came. A trigger fired through the
 * grabber goes over the link to the camera.
 */
#include "grabsim.h"

#include <stdlib.h>

#include "grabsim_settings.h"

void grabsim::load_coax(qRegistry *reg, int index, const std::string &folder)
{
	grabsimsettings::settings s(reg, index);
	// Negative codes are given as their 32-bit words ("0x80001002").
	const std::string packed = s.get_text("coax.packeddata");
	if (!packed.empty()) {
		m_coax.packed = (int32_t)(uint32_t)strtoul(packed.c_str(), nullptr, 0);
		m_coax.packedset = true;
	}
	m_coax.notify = s.get_long("coax.missorder.notify", 0);
	m_coax.restart = s.get_long("coax.missorder.restart", 0);
	m_coax.firmware = s.get_long("coax.firmwareupdate", 0);
	m_coax.crcframe = s.get_long("coax.crcerror", 0);
	std::string log = s.get_text("coax.log");
	if (!log.empty() && log[0] != '/')
		log = folder + log;
	m_coax.logpath = log;
}

int grabsim::coax_call(const std::string &line, int unlogged)
{
	if (m_coax.logpath.empty())
		return unlogged;
	std::lock_guard<std::mutex> g(m_coax.loglock);
	if (FILE *f = fopen(m_coax.logpath.c_str(), "a")) {
		fprintf(f, "%s\n", line.c_str());
		fclose(f);
	}
	return 1;
}

void grabsim::coax_frame(int k)
{
	if (m_coax.crcframe > 0 && k == m_coax.crcframe)
		m_coax.crc.store(1);
}

int grabsim::is_support_packeddata(int value)
{
	return m_coax.packedset ? m_coax.packed : grabimpl::is_support_packeddata(value);
}

int grabsim::is_support_notify_coaxmissorder()
{
	return m_coax.notify;
}

int grabsim::is_support_recover_coaxmissorder_by_restart()
{
	return m_coax.restart;
}

int grabsim::is_necessary_firmwareupdate()
{
	return m_coax.firmware;
}

int grabsim::is_happen_crcerror()
{
	// One report per error.
	return m_coax.crc.exchange(0);
}

int grabsim::stop_to_recover()
{
	return coax_call("stop_to_recover", grabimpl::stop_to_recover());
}

int grabsim::restart_to_recover()
{
	return coax_call("restart_to_recover", grabimpl::restart_to_recover());
}

int grabsim::set_protectiontime_for_recovery(int ms)
{
	return coax_call("set_protectiontime_for_recovery " + std::to_string(ms), grabimpl::set_protectiontime_for_recovery(ms));
}

int grabsim::set_ignore_cxp_acktimeout(int ms)
{
	return coax_call("set_ignore_cxp_acktimeout " + std::to_string(ms), grabimpl::set_ignore_cxp_acktimeout(ms));
}
