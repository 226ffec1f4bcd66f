// The module's initialisation options: what pre-initialisation learned from
// the application's option block or argument text, kept for discovery and
// the per-camera settings.
#pragma once

#include <stdint.h>

struct _ZELOINIT_GUID;

// Longest registry path the module keeps (without its terminator).
#define ZELOINITOPTION_MAXPATH 259

class ZELOINITOPTION
{
public:
	ZELOINITOPTION();
	~ZELOINITOPTION();

	ZELOINITOPTION(const ZELOINITOPTION &) = delete;
	ZELOINITOPTION &operator=(const ZELOINITOPTION &) = delete;

	// Option block form. `init` is the application's ZELOAPI_INIT. 1, or
	// 0xA4010004 / 0xA4010003 / 0xA401C000 + index.
	int setinitoption(const char *regpath, const void *init, int &grabberword);
	// Argument text form ('|'-separated name=value items).
	void setargA(const char *text);
	void update_by_guid(const char *text);
	// The 16 bytes of a ZELO_GUID as they lie in memory; null clears.
	void update_by_guid(const void *guid);
	void set_enable_multiview(int bits);
	void set_disable_multiview(int bits);
	// Answers apiver; writes it to out only when it exceeds 300.
	int get_minimum_support_apiver(int &out) const;

	int32_t apiver;
	uint32_t multiview;
	char regpath[264];
	const char *grabdisk;
	uint32_t oemmode;
	uint32_t guidflags;
	int32_t grabberword;

	// The application's option words as they were given, copied (the
	// application's array need not outlive its call), with a 0 appended so
	// that walks to the end mark stop inside the copy. Null when none.
	const int32_t *get_optionarray() const { return m_options; }
	int get_optioncount() const { return m_optioncount; }

private:
	void set_regpath(const char *path);
	void keep_options(const int32_t *words, int count);
	void apply_guid(const _ZELOINIT_GUID &guid);

	int32_t *m_options;
	int m_optioncount;
};

extern ZELOINITOPTION g_zeloinitoption;
// The lowest API version that the module's properties serve (305 at load).
extern int g_minimum_support_apiver;
