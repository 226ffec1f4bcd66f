/*
 * Module adapters: one object per loaded module library, and the call
 * objects through which each device of a module receives its messages.
 */
#pragma once

#include <string>
#include <vector>

#include "zelomsg.h"

/* Devices one module may announce; a larger count is refused as a lack of resources. */
#define ZELODLL_MAXDEVICES 1024

/* One device of one module, as the front's units see it. */
class callobj
{
public:
	virtual ZELOERR callproc(ZELOMSG *msg) = 0;
	virtual const char *getModuleName() const = 0;

protected:
	~callobj() = default;
};

class zelodll
{
public:
	zelodll();

	zelodll(const zelodll &) = delete;
	zelodll &operator=(const zelodll &) = delete;

	virtual int getdevicecount() = 0;
	virtual ZELOERR uninit(void *instance, const char *text) = 0;
	virtual ~zelodll();
	virtual ZELOERR on_init(int count) = 0;
	virtual ZELOERR on_postinit() = 0;
	virtual int count_of_callobj() = 0;
	virtual callobj *get_callobj_index(int index) = 0;
	virtual ZELOERR allocate_adapter(int count);
	virtual callobj *get_nextadapterobj();

	int is_adapter_user_of(const char *name) const;
	const char *get_support_adapter(int i) const;
	const char *get_support_adapter_option(int i) const;

	/* Filled from the module's registry section by the loader. */
	std::string m_kind;
	std::string m_require;
	std::string m_option;
	std::string m_sectionname;
	std::vector<std::string> m_adapternames;
	std::vector<std::string> m_adapteroptions;

protected:
	int m_nextadapterindex;
};
