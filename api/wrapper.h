/*
 * An entry object that forwards every call straight to one module's zeloproc;
 * offered to embeddings that route the whole interface to a single module.
 */
#pragma once

#include "zeloEntry.h"

class zelowrapper : public zeloentry
{
public:
	zelowrapper(ZELOPROC entry, void *lib);
	~zelowrapper();

	zelowrapper(const zelowrapper &) = delete;
	zelowrapper &operator=(const zelowrapper &) = delete;

	ZELOERR zeloproc(void *handle, ZELOMSG *msg) override;

private:
	ZELOPROC m_entry;
	void *m_lib;
	zeloentry *m_previous;
};
