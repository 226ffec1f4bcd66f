/*
 * What a factory made, as plain data: the exact class, every table slot by
 * its label and every constant the factories store, by field name (array
 * elements as name[i]). The factory tests compare it with the fixture.
 */
#pragma once

#include <map>
#include <string>

#include "timinginfo.h"

struct timingdescription
{
	std::string classname;                           // empty for a class the tests do not know
	std::map<std::string, const timingtable *> slots; // every slot, null ones included
	std::map<std::string, double> numbers;            // every constant, zero ones included
};

timingdescription describe(const timinginfo &t);
