/*
 * The simulated grabber's trigger: fired triggers counted, the trigger
 * period and interval kept, and every trigger call a view makes logged as
 * a line of its own in the order it came, so that a test of the camera
 * module seen through the public interface can tell what reached the
 * grabber.
 */
#include "grabsim.h"

#include <stdio.h>

#include "grabsim_settings.h"
#include "iidc2sim.h"

void grabsim::load_trigger(qRegistry *reg, int index, const std::string &folder)
{
	grabsimsettings::settings s(reg, index);
	std::string log = s.get_text("trigger.log");
	if (!log.empty() && log[0] != '/')
		log = folder + log;
	m_trigger.logpath = log;
}

int grabsim::trigger_call(const std::string &line)
{
	if (m_trigger.logpath.empty())
		return 1;
	std::lock_guard<std::mutex> g(m_trigger.loglock);
	if (FILE *f = fopen(m_trigger.logpath.c_str(), "a")) {
		fprintf(f, "%s\n", line.c_str());
		fclose(f);
	}
	return 1;
}

/*
 * A fire goes over the link too: an IIDC2 camera waiting for the link's
 * trigger takes it, and the CoaXPress log counts it (from 1).
 */
int grabsim::firetrigger(int value)
{
	const int n = m_trigger.fired.fetch_add(1) + 1;
	if (m_iidc2)
		m_iidc2->take_linktrigger();
	coax_call("firetrigger " + std::to_string(n), 1);
	char text[32];
	snprintf(text, sizeof(text), "firetrigger 0x%X", (unsigned)value);
	return trigger_call(text);
}

int grabsim::set_triggerperiod(double value)
{
	m_trigger.period = value;
	char text[48];
	snprintf(text, sizeof(text), "triggerperiod %.9g", value);
	return trigger_call(text);
}

int grabsim::get_triggerperiod(double &value)
{
	value = m_trigger.period;
	return 1;
}

int grabsim::set_triggerinterval(double value)
{
	m_trigger.interval = value;
	char text[48];
	snprintf(text, sizeof(text), "triggerinterval %.9g", value);
	return trigger_call(text);
}

int grabsim::get_triggerinterval(double &value)
{
	value = m_trigger.interval;
	return 1;
}

int grabsim::set_interfacetrigger(int value)
{
	return trigger_call("interfacetrigger " + std::to_string(value));
}

int grabsim::set_triggerpolarity(int value)
{
	return trigger_call("triggerpolarity " + std::to_string(value));
}
