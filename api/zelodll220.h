/*
 * Adapter of a module that exports zeloproc, and its per-device call object.
 */
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "lnxzelodll.h"

class zelodll220;

class zeloobj220 final : public callobj
{
public:
	zeloobj220(zelodll220 *owner, int index);
	~zeloobj220() = default;

	ZELOERR callproc(ZELOMSG *msg) override;
	const char *getModuleName() const override;

private:
	zelodll220 *m_owner;
	/* Asked for once, on the first message; later messages read it without a lock. */
	std::atomic<void *> m_handle;
	int m_index;
	int m_asked;
	std::mutex m_askmutex;
};

class zelodll220 : public lnxzelodll
{
public:
	explicit zelodll220(ZELOPROC entry);
	zelodll220(ZELOPROC entry, const _ZELOAPI_INITOPTION *block);
	~zelodll220() override;

	ZELOERR calldll(void *handle, int32_t id, int32_t iparam, void *structure, int32_t bytes, intptr_t extra);
	ZELOERR initialize(unsigned mode, const char *text);
	ZELOERR initialize(unsigned mode, _ZELOAPI_INITOPTION block);

	int getdevicecount() override;
	ZELOERR uninit(void *instance, const char *text) override;
	ZELOERR on_init(int count) override;
	ZELOERR on_postinit() override;
	int count_of_callobj() override;
	callobj *get_callobj_index(int index) override;
	ZELOERR allocate_adapter(int count) override;
	callobj *get_nextadapterobj() override;

	ZELOERR _getlasterror(char *buffer, int bytes);

private:
	void free_callobjs();
	void keep_block(const _ZELOAPI_INITOPTION &block);

	ZELOPROC m_entry;
	zeloobj220 **m_callobjs;
	int m_lookupcount;
	int m_releasecount;
	int m_initialized;
	/* The argument text of the pre-initialise, whole: the initialise sends it
	 * again, and a long registry folder must not cut the items after it. */
	std::string m_text;
	_ZELOAPI_INITOPTION m_block;
	/* The kept block's registry path: the loader's text is gone by the initialise. */
	std::string m_regpath;
};
