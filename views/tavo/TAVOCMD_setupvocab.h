/*
 * The words of the per-model setups, as small helpers over the command
 * classes: letters (and "only" letters), integer ranges and value lists,
 * real ranges, off, read-only, send-only, queried at initialisation,
 * always send, protect T, range form N, group masks, the model-text match
 * and the version conditions. A setup reads as its model description.
 */
#pragma once

#include <string.h>

#include <initializer_list>

#include "TAVOCMD.h"
#include "qThread_querycamera.h"

namespace setupvocab {

/* The letters, added to the ones the command has. */
inline void letters(cmd_char &c, const char *l)
{
	c.support(l);
}

/* Only these letters: the earlier ones are cleared first. */
inline void only(cmd_char &c, const char *l)
{
	c.reset_support();
	c.support(l);
}

/* min..max step s default d; equal ends with step 0 are a fixed value the camera reports. */
inline void range(cmd_long &c, int min, int max, int step, int valuedefault)
{
	c.support_range(min, max, step, valuedefault);
}

/* A time or real range in seconds (or the command's unit). */
inline void range(cmd_real &c, double min, double max, double step)
{
	c.support_range(min, max, step);
}

inline void range(cmd_real &c, double min, double max, double step, double valuedefault)
{
	c.support_range(min, max, step);
	c.set_valuedefault(valuedefault);
}

/* The values an integer command takes (0 among them too); the first is the default. */
inline void list(cmd_long &c, std::initializer_list<int> values)
{
	array_long a;
	for (int v : values)
		a.append(v);
	c.support_modearray(&a);
	if (values.size() > 0)
		c.set_valuedefault(*values.begin());
}

/* Only these values: the earlier list is cleared first. */
inline void only(cmd_long &c, std::initializer_list<int> values)
{
	c.reset_support();
	list(c, values);
}

/* Neither readable nor settable. */
inline void off(command &c)
{
	c.remove_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
}

inline void readonly(command &c)
{
	c.add_support(COMMAND_SUPPORT_READABLE);
	c.remove_support(COMMAND_SUPPORT_SETTABLE);
}

/* Settable and not readable: always sent, its camera value cannot be checked. */
inline void sendonly(command &c)
{
	c.add_support(COMMAND_SUPPORT_SETTABLE);
	c.remove_support(COMMAND_SUPPORT_READABLE);
}

/* Readable and settable, without range or letters. */
inline void readwrite(command &c)
{
	c.add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
}

/* At view initialisation the value is asked for instead of the default being sent. */
inline void queried(command &c)
{
	c.add_support(COMMAND_SUPPORT_QUERYINIT);
}

/* The view sends it even when unchanged. */
inline void alwayssend(command &c)
{
	c.add_exchange(COMMAND_EXCHANGE_ALWAYS);
}

/* The view resends it (its forced resend). */
inline void sentagain(command &c)
{
	c.add_exchange(COMMAND_EXCHANGE_FORCED);
}

/* Seconds after setting it during which no trigger is ready. */
inline void protect(command &c, double seconds)
{
	c.set_triggerready_protectiontime(seconds);
}

inline void rangeform(command &c, int form)
{
	c.set_rangeform(form);
}

/* Group masks: the property groups a successful set marks changed, added to the first and second mask. */
inline void addgroups(command &c, uint32_t first, uint32_t second)
{
	c.set_updatemask1(c.get_updatemask1() | first);
	c.set_updatemask2(c.get_updatemask2() | second);
}

/* Groups taken out of the first mask. */
inline void removegroups(command &c, uint32_t first)
{
	c.set_updatemask1(c.get_updatemask1() & ~first);
}

/* A text list supported with these texts. */
inline void texts(cmd_textlist &c, std::initializer_list<const char *> list)
{
	c.support();
	for (const char *t : list)
		c.append_support_text(t, (const char *)nullptr);
}

/* The model-pattern match of the model table. */
inline bool matches(const char *model, const char *pattern)
{
	return qThread_querycamera::is_camera_model(model ? model : "", pattern);
}

/* Version conditions: texts compared without regard to case, never as numbers. */
inline bool atleast(const char *version, const char *than)
{
	return tavo_versioncompare(version, than) >= 0;
}

inline bool below(const char *version, const char *than)
{
	return tavo_versioncompare(version, than) < 0;
}

/* The reply time-out in milliseconds. */
inline void timeout(command &c, int ms)
{
	c.set_timeout(ms);
}

/* Integer reads are clipped to the range, step and remainder. */
inline void clip(command &c)
{
	c.add_exchange(COMMAND_EXCHANGE_CLIP);
}

/* The camera changes it by itself. */
inline void changing(command &c)
{
	c.add_support(COMMAND_SUPPORT_VOLATILE);
}

/* N channels, channel 0 selected, a set goes to all of them. */
template <class C> inline void channels(C &c, int n)
{
	c.set_channel_count(n);
	c.set_allchannels(1);
}

/* A camera text equal to this one ("CAI C" "W"); an unread text is empty. */
inline bool textis(const cmd_text &c, const char *text)
{
	const char *t = c.get_text();
	return t && strcmp(t, text) == 0;
}

/* "CAI O" is this letter: readable and its text equal to it. */
inline bool option(const cmd_text &c, const char *letter)
{
	return c.is_readable() && textis(c, letter);
}

} // namespace setupvocab
