/*
 * Turns one street block of the request into a street and spelling of the City. It first finds the
 * borough, from the block's code, the zip code or the caller's fallback, and then the street, from
 * a 5, 7 or 10 digit code or from a normalised name. A failed name lookup fills a short list of
 * similar names that the reply can show. That list is reset on every name lookup, so it only
 * describes the latest one. Results go out through the match and failure parameters, and the bool
 * says which of the two was set.
 */
#include "StreetResolver.h"

#include "NameNormaliser.h"

namespace qelgeo {

bool StreetResolver::Borough(unsigned u, int fallback, int& borough, Outcome& failure) const {
    const char c = request_.BoroughCode(u);
    // The digits 1 through BoroughCount are the borough number itself, so '3' gives borough 3.
    if (c >= '1' && c <= '0' + BoroughCount) {
        borough = c - '0';
        return true;
    }
    // Any other non-blank character fails here. Only a blank code lets the zip code or the
    // fallback decide.
    if (c != ' ') {
        failure = outcomes::InvalidBorough;
        return false;
    }
    const std::string_view zip = Trimmed(request_.Field(wa1::IN_ZipCode));
    if (u == 1 && !zip.empty()) {
        int value = 0;
        for (const char z : zip) {
            // A non-digit sets value to -1 and stops the scan, so "10O10" fails. "10010" becomes
            // 10010 and is looked up only because it has exactly five digits and is positive.
            value = (z >= '0' && z <= '9') ? value * 10 + (z - '0') : -1;
            if (value < 0) {
                break;
            }
        }
        // A zip the city does not map gives 0, which is reported as an invalid zip; the fallback
        // is not tried.
        borough = value > 0 && zip.size() == 5 ? city_.BoroughOfZip(value) : 0;
        if (borough == 0) {
            failure = outcomes::InvalidZip;
            return false;
        }
        return true;
    }
    if (fallback > 0) {
        borough = fallback;
        return true;
    }
    failure = outcomes::InvalidBorough;
    return false;
}

bool StreetResolver::Resolve(unsigned u, int borough, StreetMatch& match, Outcome& failure) {
    const std::string_view code = Trimmed(request_.StreetCode(u));
    if (code.empty()) {
        return ResolveName(request_.StreetName(u), borough, match, failure);
    }
    if (code.size() != 5 && code.size() != 7 && code.size() != 10) {
        failure = outcomes::InvalidStreetCode;
        return false;
    }
    int parts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] < '0' || code[i] > '9') {
            failure = outcomes::InvalidStreetCode;
            return false;
        }
        // Digits 0–4 build the street number, 5–6 the group and 7–9 the last part. For example,
        // "1005002" gives parts 10050 and 2.
        int& part = parts[i < 5 ? 0 : (i < 7 ? 1 : 2)];
        part = part * 10 + (code[i] - '0');
    }
    const int street = city_.FindStreet(borough, parts[0]);
    // A five-digit code answers with the street's first spelling. Seven digits pick the spelling
    // of that group, and ten digits pick it by group and last part.
    int spelling = street < 0 ? -1 : city_.Streets[street].Spellings.front();
    if (street >= 0 && code.size() == 7) {
        spelling = city_.FindSpellingByLgc(street, parts[1]);
    } else if (street >= 0 && code.size() == 10) {
        spelling = city_.FindSpellingBySpv(street, parts[1], parts[2]);
    }
    // Both an unknown street and a known street without the requested group or spelling end here.
    if (spelling < 0) {
        failure = outcomes::StreetCodeNotFound;
        return false;
    }
    match = {street, spelling, borough, outcomes::Success};
    return true;
}

bool StreetResolver::ResolveName(std::string_view raw, int borough, StreetMatch& match, Outcome& failure) {
    similarCount_ = 0; // only the names like the last name not found are offered
    NameNormaliser normaliser;
    const std::string_view name = normaliser.Normalise(raw);
    // Input that normalises to nothing, such as all blanks, is reported as missing rather than not
    // found.
    if (name.empty()) {
        failure = outcomes::StreetMissing;
        return false;
    }
    const int spelling = city_.FindSpelling(borough, name);
    if (spelling < 0) {
        CollectSimilar(name, borough);
        failure = outcomes::StreetNotFound;
        return false;
    }
    const Spelling& sp = city_.Spellings[spelling];
    Outcome warning = outcomes::Success;
    // A match on an alias or an abbreviation still succeeds, but its outcome carries a warning for
    // the reply.
    if (sp.Kind == NameKind::Alias) {
        warning = outcomes::AliasName;
    } else if (sp.Kind == NameKind::Abbreviation) {
        warning = outcomes::AbbreviatedName;
    }
    match = {sp.Street, spelling, borough, warning};
    return true;
}

// Names sharing the first word come first, then names sharing the first letter. The browse flag chooses
// the names offered: "F" every name but abbreviations, "R" real streets only, otherwise primary names.
void StreetResolver::CollectSimilar(std::string_view name, int borough) {
    similarCount_ = 0;
    // With no blank, find returns npos and the whole name is the first word.
    const std::string_view firstWord = name.substr(0, name.find(' '));
    const char browse = request_.Browse();
    // Two passes put first-word matches ahead of first-letter ones. sameLetter excludes first-word
    // matches, so no spelling is taken twice. Once MaxSimilar names are held, the rest are
    // skipped.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Street& street : city_.Streets) {
            if (street.Borough != borough || (browse == 'R' && !street.RealStreet)) {
                continue;
            }
            for (int sp : street.Spellings) {
                const Spelling& s = city_.Spellings[sp];
                const bool offered =
                    s.Kind == NameKind::Primary || (browse == 'F' && s.Kind == NameKind::Alias);
                if (!offered || similarCount_ >= MaxSimilar) {
                    continue;
                }
                const std::string_view candidate = s.Name;
                const bool sameWord = candidate.substr(0, candidate.find(' ')) == firstWord;
                const bool sameLetter = !sameWord && candidate.front() == name.front();
                if ((pass == 0 && sameWord) || (pass == 1 && sameLetter)) {
                    similar_[static_cast<std::size_t>(similarCount_++)] = sp;
                }
            }
        }
    }
}

} // namespace qelgeo
